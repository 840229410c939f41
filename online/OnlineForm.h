#pragma once
// The online window: the game's client of the game server. It connects
// 500 ms after it is made, reads the server's lines one per 250 ms tick,
// answers the greeting with the log-in panel (or the offer to update),
// shows the lobby after the log-in, and ends in one of its ends: a text in
// StatusLabel, a wait, then the main window again and the window released.
// One online window exists at a time and holds one connection for its life.
//
// The match is added through Match (OnlineMatchPart.h): the reader's match
// block, "START", the connection-lost end's stop of a match and the close
// guard of a starting match go there.
#include "common/LineConnection.h"
#include "core/WellLayout.h"
#include "online/OnlineLoginPanel.h"
#include "online/OnlineLinks.h"
#include "online/OnlineLobby.h"
#include "online/OnlineMatchPart.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Guard.h"

#include <QRgb>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MainWindowLink;
class QLabel;
class TWhosOnline;
namespace platform {
class KeyPreview;
}

// A line that the online window could not write: its link has dropped.
// It goes to the writer's caller: a click or a key shows it in the default
// error box and stops there, the poll drops it.
class LinkWriteFailed : public platform::NetError {
public:
    LinkWriteFailed() : NetError("Not connected.") {}
};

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
    static constexpr uint32_t ConnectTimeoutMs = 10000;
    static constexpr QRgb Red = 0xFF0000;
    static constexpr QRgb White = 0xFFFFFF;
    // StatusLabel's layout size.
    static constexpr int StatusPoints = 30;

    // Makes the window and its controls and starts its timers; FormCreate
    // follows (OpenOnlineWindow does both).
    explicit TOnline(const OnlineNeighbours& neighbours);
    ~TOnline() override;

    // The creation steps. Raises platform::IoError when Settings.dat
    // cannot be read; the window must not come up then.
    void FormCreate();

    // ---- the connection -------------------------------------------------
    std::unique_ptr<LineConnection> ServiceClient;
    // The last line written; "REPEAT" from the server during a match sends it again.
    std::string LastSent;
    // Every line of the window goes out here: stored as LastSent, then
    // written. Raises LinkWriteFailed when the link has dropped.
    void send(const std::string& text);
    // Writes LastSent again, unchanged; raises as send.
    void SendLastAgain();
    // Runs a timer's handler that writes: a dropped link shows one error box
    // for all such handlers, not one at every tick.
    void TimerWrites(const std::function<void()>& handler);

    platform::Timer ConnectTimer {500};
    platform::Timer ClientTimer {250};
    platform::Timer Timer4 {15000};  // no greeting within 15 s of the creation
    platform::Timer Timer3 {8000};   // no "GAMES" line for 8 s, from the first on
    platform::Timer LockedTimer {1000};

    void ConnectTimerTimer();
    void ClientTimerTimer();
    void ClientRead(const std::string& line);
    void ClientError(const platform::NetError& error);
    void Timer4Timer();
    void Timer3Timer();
    void LockedTimerTimer();

    // ---- log-in panel and lobby -----------------------------------------
    void Button13Click(); // OK
    void Button14Click(); // Register
    void LevelButtonsClick(int level);
    void Button10Click(); // Cancel of a search
    void Button15Click(); // Who?
    void Button12Click(); // mail
    void Button11Click(); // Disconnect
    // The close box and the system menu: the quit prompt, unless a starting
    // match refuses the close.
    void FormCloseQuery(bool& canClose);

    // ---- what the match uses ----------------------------------------------
    // The online match (OnlineMatch.h), made by FormCreate.
    std::unique_ptr<OnlineMatchPart> Match;
    bool MatchStarted = false;
    bool OpponentReady = false;
    int CellSize = 0;
    // Read from Settings.dat at creation; never written back.
    bool SoundsOn = false;
    bool LinekillSoundsOn = false;
    bool ChatOn = false;
    bool ShowFieldOn = false;
    bool AllowFieldOn = false;
    bool SpaceDropOn = false;

    QLabel* StatusLabel;
    OnlineLoginPanel* LoginPanel;
    OnlineLobby Lobby;
    const OnlineNeighbours Neighbours;

    // The size of StatusLabel's text in points (its layout size is 30).
    void SetStatusPoints(int points);
    int StatusPointsNow() const { return statusPoints_; }
    // Runs a handler of this window: counted, so the window is freed only
    // once every handler has returned, and dropped once its release was asked.
    bool Handle(const std::function<void()>& handler);
    // Moves on at every end: a handler that waited compares its token.
    const platform::Generation& Ends() const { return ends_; }
    // An end has begun: no further lines are read, no second end begins,
    // and no handler switches a timer on again.
    bool Ending() const { return ending_; }

    // ---- OnlineWindowLink -------------------------------------------------
    void SendRegister(const std::string& userName, const std::string& password, const std::string& mailLowerCase,
                      const std::string& mailReply) override;
    std::string LoginName() const override { return LoginName_; }
    void ShowOnlineWindow() override;
    void EnableOnlineWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void wireTimer(platform::Timer& timer, void (TOnline::*handler)());
    void ReadLobbyLine(const std::string& line);
    void VersionCheck(const std::string& line);
    void LoginRefused(const std::string& text);
    void LoginCorrect();
    void ShowWhosOnline(const std::string& line);
    void StartLine(const std::string& line);
    void WatchAfterClose();
    void DisconnectClient();
    // Whether a key goes to the window's own handlers: every key while the
    // match panels show, otherwise when no control that shows has the focus.
    bool HasKeys() const;

    // The ends: begin one (false when one has begun), show its text, wait,
    // then the common tail unless another end or the tail came meanwhile.
    bool BeginEnd(uint64_t& token);
    void ShowEndText(const std::string& text, int points);
    void FinishAfter(uint32_t ms, uint64_t token);
    void Tail();

    void WriteToServer(const std::string& text);

    std::string LoginName_;
    // The name of the last log-in line that went out; empty while none did.
    std::string loginNameSent_;
    bool loginAwaited_ = false; // a log-in line went out and no answer came yet
    bool timerWriteFailureShown_ = false;
    bool refusalShown_ = false;
    int statusPoints_ = StatusPoints;
    bool ending_ = false;
    platform::Generation ends_;
    platform::ReleaseGate gate_;
    std::unique_ptr<platform::KeyPreview> keys_;
};

// The main window's Online button: makes the online window and shows it.
// When its creation fails (Settings.dat unreadable) the error is shown and
// the main window comes back. Null then.
TOnline* OpenOnlineWindow(const OnlineNeighbours& neighbours);
