#pragma once
// The online window: the game's client of the game server. Its session
// (OnlineSession) connects 500 ms after it is made, reads the server's
// lines one per 250 ms tick, answers the greeting with the log-in panel (or
// the offer to update), shows the lobby after the log-in, and ends in one
// of its ends: a text in StatusLabel, a wait, then the main window again
// and the window released. The window draws the session's state and routes
// its clicks and keys there. One online window exists at a time and holds
// one connection for its life.
//
// The match (OnlineMatch, drawn by OnlineMatchView) is made with the
// window: the session reaches it only through OnlineMatchPart.
#include "core/engine/WellLayout.h"
#include "online/session/OnlineLinks.h"
#include "online/OnlineLobby.h"
#include "online/OnlineLoginPanel.h"
#include "online/session/OnlineSession.h"

#include <QRgb>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MainWindowLink;
class OnlineMatchView;
class QLabel;
class TWhosOnline;
namespace platform {
class KeyPreview;
}

// The windows around the online window, given by the program's start.
struct OnlineNeighbours {
    MainWindowLink* Main = nullptr;
    RegistrationLink* Registration = nullptr;
    MailLink* Mail = nullptr;
    TWhosOnline* WhosOnline = nullptr;
};

class TOnline : public QWidget, public OnlineWindowLink {
public:
    static constexpr int ClientWidth = MatchLayout::ClientWidth;
    static constexpr int ClientHeight = MatchLayout::ClientHeight;

    // Makes the window and its controls and starts its timers; FormCreate
    // follows (OpenOnlineWindow does both).
    explicit TOnline(const OnlineNeighbours& neighbours);
    ~TOnline() override;

    // The creation steps. Raises platform::IoError when Settings.dat
    // cannot be read; the window must not come up then.
    void FormCreate();

    OnlineSession Session;
    // Draws the online match; made by FormCreate with the match.
    std::unique_ptr<OnlineMatchView> MatchView;

    QLabel* StatusLabel;
    OnlineLoginPanel* LoginPanel;
    OnlineLobby Lobby;
    const OnlineNeighbours Neighbours;

    // ---- input that the window routes ----------------------------------------
    void Button13Click(); // OK, with the texts of the two fields
    void Button14Click(); // Register
    void Button12Click(); // mail
    // Runs a handler of this window through the session's release gate.
    bool Handle(const std::function<void()>& handler) { return Session.Handle(handler); }

    // ---- OnlineWindowLink -------------------------------------------------
    // The registration and mail windows reach this window from when it is
    // made until it goes; the window withdraws itself then.
    void HandLink();
    void SendRegister(const std::string& userName, const std::string& password, const std::string& mailLowerCase,
                      const std::string& mailReply) override;
    std::string LoginName() const override { return Session.LoginName(); }
    void ShowOnlineWindow() override;
    void EnableOnlineWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void WithdrawLink();
    // Draws the session's screen.
    void Draw();
    void MoveFocus(OnlineFocus focus);
    // Whether a key goes to the window's own handlers: every key while the
    // match panels show, otherwise when no control that shows has the focus.
    bool HasKeys() const;
    bool MatchShown() const;

    std::unique_ptr<platform::KeyPreview> keys_;
    // What Draw last put on the controls.
    struct Drawn {
        int statusPoints = 0;
        uint32_t statusColor = 0;
        unsigned statusRaised = 0;
        bool lobbyShown = false;
        unsigned newsSet = 0;
    } drawn_;
};

// The main window's Online button: makes the online window and shows it.
// When its creation fails (Settings.dat unreadable) the error is shown and
// the main window comes back. Null then.
TOnline* OpenOnlineWindow(const OnlineNeighbours& neighbours);
