#pragma once
// The local-network lobby's controls in the main window's group box
// GroupBox3: Host Game, Join Game, the address field and Search, and the
// waiting labels. Its rules and sockets are in Session (LanLobbySession);
// this draws what Session shows, routes the clicks and keys to it, and
// makes the match window that Session hands an agreed match to. The main
// window owns it and calls its handlers from its own.
#include "lan/lobby/LanLobbySession.h"

#include <QObject>
#include <QPointer>
#include <vector>

class LabelButton;
class MainWindowLink;
class QLabel;
class QLineEdit;
class QWidget;
class TNetworkGame;

class LanLobby : public QObject {
public:
    // groupBox: GroupBox3, which the controls go into. menuGroups: the main
    // window's group boxes that a match or the online window hides.
    LanLobby(QWidget& groupBox, MainWindowLink& mainWindow, std::vector<QWidget*> menuGroups);
    ~LanLobby() override;

    LanLobbySession Session;

    LabelButton* Button7;  // Host Game
    LabelButton* Button8;  // Join Game
    QLabel* Label7;        // caption of the address field
    QLineEdit* Edit1;      // host name or address
    LabelButton* Button11; // Search
    QLabel* Label8;        // waiting for the other player
    QLabel* Label9;        // the hint to open the port

    void FormShowCaptions();
    void Button7Click();
    void Button8Click();
    void Button11Click();
    // Singleplayer: the lobby's other controls go and the listener closes.
    void Button1Click();
    // Before the online window opens: both lobby sockets close, the lobby
    // and the main window's groups are hidden.
    void LeaveForOnline();

    // The last match window while it exists.
    TNetworkGame* NetworkGame() const;

private:
    void draw();

    MainWindowLink& main_;
    std::vector<QWidget*> menuGroups_;
    QPointer<TNetworkGame> networkGame_;
};
