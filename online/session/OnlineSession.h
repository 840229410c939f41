#pragma once
// The online window without its window: the connection to the game server,
// the poll and the reader of the server's lines, the log-in, the lobby's
// lines, the update offer and the ends of the connection. It turns server
// lines into state (OnlineScreen) and into the few things only a window
// can do (the hooks below); TOnline draws that state and routes the
// clicks and keys here. Every entry point runs through the release gate, so
// the window that owns this goes only once no handler of it runs.
//
// The match is added through Match (OnlineMatchPart.h): the reader's match
// block, "START", the connection-lost end's stop of a match and the close
// guard of a starting match go there.
#include "common/net/LineConnection.h"
#include "lan/match/MatchSide.h"
#include "online/session/OnlineMatchPart.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MainWindowLink;
class RegistrationLink;

// A line that the online window could not write: its link has dropped.
// It goes to the writer's caller: a click or a key shows it in the default
// error box and stops there, the poll drops it.
class LinkWriteFailed : public platform::NetError {
public:
    LinkWriteFailed() : NetError("Not connected.") {}
};

// What the online window shows outside a match's own controls.
struct OnlineScreen {
    static constexpr uint32_t White = 0xFFFFFF, Red = 0xFF0000;
    // StatusLabel's layout size in points.
    static constexpr int LayoutPoints = 30;
    static constexpr int Levels = 9;

    // Where StatusLabel lies: its layout place; its place under the match
    // panels (left 40, to the window's right edge); over the well.
    enum class Place { Layout, Normal, OverWell };

    std::string StatusText;
    uint32_t StatusColor = White;
    int StatusPoints = LayoutPoints;
    bool StatusVisible = true;
    Place StatusAt = Place::Layout;
    unsigned StatusRaised = 0;   // how often it was brought in front of the well

    bool LoginPanelShown = false;
    bool LoginButtonsEnabled = true; // OK (Button13) and Register (Button14)

    bool LobbyShown = false;         // news, level choice, players online, Who?, mail
    bool CancelShown = false;        // Button10, the end of a search
    bool DisconnectShown = false;    // Button11
    bool DisconnectEnabled = true;
    std::array<bool, Levels> LevelSearched {}; // the frame is red
    bool LevelLabelsEnabled = true;
    std::array<std::string, Levels> Waiting;   // Waiting1 to Waiting9
    std::string PlayerOnline;
    std::string News;
    unsigned NewsSet = 0;            // how often a "NEWS" line set the news
};

// Where the keyboard goes after a step of the session.
enum class OnlineFocus {
    Username,
    Password,
    LobbyFromLoginPanel, // to the news, when a field of the log-in panel has it
    Window,              // to the window itself, for the match's keys
};

class OnlineSession {
public:
    static constexpr uint32_t ConnectTimeoutMs = 10000;
    static constexpr const char* RegistryKey = "Software/Morvino Brimfall";
    static constexpr const char* LoginNameValue = "LoginName";

    OnlineSession(MainWindowLink* mainWindow, RegistrationLink* registration);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // ---- what the window does for it --------------------------------------
    std::function<void()> OnChanged;   // draws Screen
    std::function<void()> WindowGoes;  // the common tail: the window hides, before the main window shows
    std::function<void()> ReleaseWindow; // the gate lets the window (and this) go
    std::function<void(OnlineFocus)> MoveFocus;
    std::function<void()> BringToFront; // restored, raised and activated
    // The text of the user-name field, as typed now.
    std::function<std::string()> TypedUserName;
    // The names of a "WHOS ONLINE" line for the who's-online window.
    std::function<void(const std::vector<std::string>& names)> ShowWhosOnline;

    // ---- creation ----------------------------------------------------------
    // Reads the match switches from Settings.dat (raises platform::IoError
    // when it cannot be read: the window must not come up then) and sets
    // SpaceDropOn.
    void ReadSwitches();
    // The connecting text, and ServiceClient made for GameServerHost; it
    // does not connect yet. The timers run from the session's making.
    void MakeClient();

    MainWindowLink* const Main;
    RegistrationLink* const Registration;
    OnlineScreen Screen;
    // The well's cell size, from the window's layout.
    int CellSize = 0;
    // Read from Settings.dat at creation; never written back.
    MatchSwitches Switches;
    bool SpaceDropOn = false;
    // The online match, made by the window's creation after the switches.
    std::unique_ptr<OnlineMatchPart> Match;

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
    // OK with the texts of the two fields.
    void LogIn(const std::string& name, const std::string& password);
    void LevelButtonsClick(int level);
    void Button10Click(); // Cancel of a search
    void Button15Click(); // Who?
    void Button11Click(); // Disconnect
    // The close box and the system menu: the quit prompt, unless a starting
    // match refuses the close.
    void FormCloseQuery(bool& canClose);
    // The registration window's line; a dropped link raises to its caller.
    void SendRegister(const std::string& userName, const std::string& password, const std::string& mailLowerCase,
                      const std::string& mailReply);
    // The user name of the current log-in: OK's.
    const std::string& LoginName() const { return loginName_; }

    // ---- what the match uses of the window's state --------------------------
    void ShowLobby();
    void HideLobby();
    // Every frame white, every level label enabled, Cancel hidden.
    void EndSearch();
    // StatusLabel shows text in color, over the well and in front of it or
    // at its place; its size stays.
    void ShowStatus(const std::string& text, uint32_t color, bool overWell);
    // StatusLabel hidden, in its place under the panels, at its layout size.
    void StatusNormal();
    // Draws the screen after a change.
    void Changed();

    // Runs a handler of the window: counted, so the window is freed only
    // once every handler has returned, and dropped once its release was asked.
    bool Handle(const std::function<void()>& handler);
    // Moves on at every end: a handler that waited compares its token.
    const platform::Generation& Ends() const { return ends_; }
    // An end has begun: no further lines are read, no second end begins,
    // and no handler switches a timer on again.
    bool Ending() const { return ending_; }

private:
    void ReadLobbyLine(const std::string& line);
    void VersionCheck(const std::string& line);
    void LoginRefused(const std::string& text);
    void LoginCorrect();
    void StartLine(const std::string& line);
    void WatchAfterClose();
    void DisconnectClient();
    void Focus(OnlineFocus focus);

    // The ends: begin one (false when one has begun), show its text, wait,
    // then the common tail unless another end or the tail came meanwhile.
    bool BeginEnd(uint64_t& token);
    void ShowEndText(const std::string& text, int points);
    void FinishAfter(uint32_t ms, uint64_t token);
    // The connection freed and forgotten, the main window shown, the
    // online window released.
    void CommonTail();

    void WriteToServer(const std::string& text);

    std::string loginName_;
    // The name of the last log-in line that went out; empty while none did.
    std::string loginNameSent_;
    bool loginAwaited_ = false; // a log-in line went out and no answer came yet
    bool timerWriteFailureShown_ = false;
    bool refusalShown_ = false;
    bool ending_ = false;
    platform::Generation ends_;
    platform::ReleaseGate gate_;
};
