#pragma once
// The local-network lobby in the main window's group box GroupBox3: Host
// Game (a level, then waiting on the lobby port), Join Game (an address and
// Search), the version handshake on each lobby connection, and the start of
// the match window in its role once both versions are equal. The main
// window owns it and calls its handlers from its own.
#include "lan/match/Handshake.h"
#include "lan/match/MatchServer.h"
#include "platform/core/Clock.h"
#include "platform/netapi/NetSockets.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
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

    // The installed version, which the handshake compares.
    int32_t OwnVersion = 0;
    // The lobby and the match listen and connect here (tests use their own port).
    LanEndpoint Endpoint;
    // The level that the host chose; 0 while the prompt runs.
    int32_t MultiplayerLevel = 0;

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
    bool Listening() const;
    bool HasClient() const { return client_ != nullptr; }
    // Lobby connections that are not freed yet, the guest's included.
    size_t LiveConnections() const;

private:
    struct Connection;
    void hideLobbyControls();
    void hideForMatch();
    void closeServer();
    void closeClient();
    void acceptConnections();
    // Runs a handler of one connection; a connection is freed only when
    // none of its handlers runs, and never inside its own notification.
    void handle(Connection& c, const std::function<void()>& handler);
    void release(Connection& c);
    void scheduleSweep();
    void sweep();
    void arrived(Connection& c);
    void progress(Connection& c);
    void waitOver(Connection& c);
    void closedByPeer(Connection& c);
    void hostSocketError(Connection& c, net::SocketFault error);
    void judge(Connection& c);
    void judgeAsHost(Connection& c);
    void judgeAsGuest(Connection& c);
    void clientError(Connection& c, net::SocketFault error);
    // Shows a box for a text from that peer address, unless a box for an
    // earlier one from it is still open.
    void boxFrom(const std::string& address, const std::function<void()>& show);
    void startAsHost(const std::string& guestAddress);
    void startAsGuest();

    QWidget& groupBox_;
    MainWindowLink& main_;
    std::vector<QWidget*> menuGroups_;
    net::ServerPtr server_; // MultiplayerServer
    std::vector<std::unique_ptr<Connection>> hostConnections_;
    std::unique_ptr<Connection> client_; // MultiplayerClient
    // Closed guest connections until no handler of theirs runs.
    std::vector<std::unique_ptr<Connection>> closing_;
    bool sweepScheduled_ = false;
    std::set<std::string> boxOpenFor_;
    std::string searchedHost_;
    QPointer<TNetworkGame> networkGame_;
};
