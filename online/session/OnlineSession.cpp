#include "online/session/OnlineSession.h"

#include "common/game/Config.h"
#include "common/game/ConnectErrorText.h"
#include "common/net/Greeting.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "common/text/TextRoutines.h"
#include "common/game/UpdateOffer.h"
#include "lan/match/MatchLines.h"
#include "online/session/OnlineLinks.h"
#include "online/lines/ServerLines.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Registry.h"
#include "quilmar/Quilmar.h"

namespace {

std::string withPlaceholder(const std::string& text, const std::string& value)
{
    return ReplaceChar('\xA7', value, text);
}

} // namespace

OnlineSession::OnlineSession(MainWindowLink* mainWindow, RegistrationLink* registration)
    : Main(mainWindow), Registration(registration), gate_([this] {
          if (ReleaseWindow)
              ReleaseWindow();
      })
{
    auto wire = [this](platform::Timer& timer, void (OnlineSession::*handler)()) {
        timer.OnTimer = [this, handler] { Handle([this, handler] { (this->*handler)(); }); };
    };
    wire(ConnectTimer, &OnlineSession::ConnectTimerTimer);
    wire(ClientTimer, &OnlineSession::ClientTimerTimer);
    wire(Timer4, &OnlineSession::Timer4Timer);
    wire(Timer3, &OnlineSession::Timer3Timer);
    wire(LockedTimer, &OnlineSession::LockedTimerTimer);
    ConnectTimer.setEnabled(true);
    ClientTimer.setEnabled(true);
    Timer4.setEnabled(true);
}

OnlineSession::~OnlineSession()
{
    Match.reset();
    for (platform::Timer* timer : {&ConnectTimer, &ClientTimer, &Timer4, &Timer3, &LockedTimer})
        timer->setEnabled(false);
}

bool OnlineSession::Handle(const std::function<void()>& handler)
{
    return gate_.run(handler);
}

void OnlineSession::Changed()
{
    if (OnChanged)
        OnChanged();
}

void OnlineSession::Focus(OnlineFocus focus)
{
    if (MoveFocus)
        MoveFocus(focus);
}

void OnlineSession::ReadSwitches()
{
    Switches = ReadMatchSwitches(session().UserDataFolder);
    SpaceDropOn = true;
}

void OnlineSession::MakeClient()
{
    Screen.StatusText = LangText("ONConnecting");
    Changed();
    const HostAndPort server = SplitHostPort(config().GameServerHost, kGameServerPort);
    ServiceClient = std::make_unique<LineConnection>();
    ServiceClient->Host = server.host;
    ServiceClient->Port = server.port;
    ServiceClient->OnDisconnected = [this] { WatchAfterClose(); };
}

// ---- the connection -----------------------------------------------------------

void OnlineSession::send(const std::string& text)
{
    LastSent = text;
    WriteToServer(text);
}

void OnlineSession::SendLastAgain()
{
    WriteToServer(LastSent);
}

void OnlineSession::WriteToServer(const std::string& text)
{
    if (!ServiceClient || !ServiceClient->Connected() || !ServiceClient->WriteLn(text))
        throw LinkWriteFailed();
}

void OnlineSession::TimerWrites(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const LinkWriteFailed&) {
        // The link stays dropped: a timer that writes every 2 s would
        // otherwise open a box every 2 s until the watchdog ends the window.
        if (timerWriteFailureShown_)
            return;
        timerWriteFailureShown_ = true;
        throw;
    }
}

void OnlineSession::DisconnectClient()
{
    if (ServiceClient)
        ServiceClient->Disconnect();
}

void OnlineSession::ConnectTimerTimer()
{
    ConnectTimer.setEnabled(false);
    if (!ServiceClient || ending_)
        return;
    const uint64_t token = ends_.current();
    try {
        ServiceClient->Connect(ConnectTimeoutMs);
    } catch (const platform::NetError& error) {
        if (ends_.still(token) && !platform::applicationTerminated())
            ClientError(error);
        return;
    }
    // An end that came during the connect keeps the window from going on.
    if (!ends_.still(token)) {
        DisconnectClient();
        return;
    }
    ClientTimer.setEnabled(true);
}

void OnlineSession::ClientTimerTimer()
{
    if (!ServiceClient || !ServiceClient->Connected())
        return;
    try {
        std::string line;
        // The read waits its 10 ms only for a line that has begun to arrive:
        // a quiet connection costs the tick next to nothing.
        if (!ServiceClient->TakeLine(line)) {
            if (ServiceClient->Pending() == 0)
                return;
            line = ServiceClient->ReadLn(10);
        }
        if (line.empty())
            return;
        ClientRead(CutAtBar(line));
    } catch (const std::exception&) {
        // Every error of a tick is dropped: its line is lost, the next tick goes on.
    }
}

void OnlineSession::WatchAfterClose()
{
    // The server closed (or the link was given up). Before the greeting
    // Timer4 ends the window, after "LOCKED" LockedTimer; otherwise the
    // watchdog does, also when no "GAMES" line has come yet.
    if (ending_ || Timer4.enabled() || LockedTimer.enabled() || Timer3.enabled())
        return;
    Timer3.setEnabled(true);
}

void OnlineSession::ClientRead(const std::string& line)
{
    if (ending_)
        return;
    if (IsGamesLine(line)) {
        const auto counts = WaitingCounts(line);
        const std::string text = LangText("ONPlayersWaiting");
        for (size_t i = 0; i < counts.size(); ++i)
            Screen.Waiting[i] = withPlaceholder(text, counts[i]);
        Changed();
        Timer3.setEnabled(false);
        Timer3.setEnabled(true);
        return;
    }
    const uint64_t token = ends_.current();
    if (!(Match && Match->PanelShown()))
        ReadLobbyLine(line);
    // A "START" that showed the match panels passes the match block too.
    if (ends_.still(token) && Match && Match->PanelShown())
        Match->MatchLine(line);
}

void OnlineSession::ReadLobbyLine(const std::string& line)
{
    switch (ClassifyLobbyLine(line)) {
    case LobbyLine::Greeting: VersionCheck(line); break;
    case LobbyLine::Locked:
        Timer4.setEnabled(false);
        ClientTimer.setEnabled(false);
        LockedTimer.setEnabled(true);
        break;
    case LobbyLine::UsernameIncorrect: LoginRefused(LangText("UsernameIncorrect")); break;
    case LobbyLine::UserBanned: LoginRefused(LangText("UserBanned")); break;
    case LobbyLine::LoginIncorrect: LoginRefused(LangText("LoginIncorrect")); break;
    case LobbyLine::LoginCorrect: LoginCorrect(); break;
    case LobbyLine::UsernameExists:
        if (Registration)
            Registration->UsernameExists();
        break;
    case LobbyLine::MailExists:
        if (Registration)
            Registration->MailExists();
        break;
    case LobbyLine::Registered:
        if (Registration)
            Registration->Registered();
        break;
    case LobbyLine::News:
        Screen.News = NewsText(line);
        ++Screen.NewsSet;
        Changed();
        break;
    case LobbyLine::PlayerOnline:
        Screen.PlayerOnline = withPlaceholder(LangText("ONPlayersOnline"), PlayersOnlineCount(line));
        Changed();
        break;
    case LobbyLine::WhosOnline:
        if (ShowWhosOnline)
            ShowWhosOnline(WhosOnlineNames(line));
        break;
    case LobbyLine::Start: StartLine(line); break;
    case LobbyLine::Other:
        // The server is asked for its line again, but never twice in a row.
        if (LastSent != kRepeatLine)
            send(kRepeatLine);
        break;
    }
}

void OnlineSession::VersionCheck(const std::string& line)
{
    const int32_t serverVersion = GreetingVersion(line, 25); // raises when it does not convert
    if (!ServerIsNewer(serverVersion, GetVersionInt())) {
        Timer4.setEnabled(false);
        Screen.StatusText = "Login";
        Screen.LoginPanelShown = true;
        Screen.DisconnectShown = true;
        Changed();
        const bool nameTyped = TypedUserName && !TypedUserName().empty();
        Focus(nameTyped ? OnlineFocus::Password : OnlineFocus::Username);
        send(kGetInfoLine);
        return;
    }
    Timer4.setEnabled(false);
    DisconnectClient();
    ClientTimer.setEnabled(false);
    const uint64_t token = ends_.current();
    const bool accepted = UpdateOfferAccepted("ONUpdate");
    if (platform::applicationTerminated() || !ends_.still(token))
        return;
    if (accepted) {
        StartUpdaterAndEnd();
        return;
    }
    uint64_t endToken = 0;
    if (!BeginEnd(endToken))
        return;
    DisconnectClient();
    ClientTimer.setEnabled(false);
    ShowEndText(LangText("VersionTooOld"), 15);
    FinishAfter(4000, endToken);
}

void OnlineSession::LoginRefused(const std::string& text)
{
    // One box per log-in that awaits its answer: a server cannot pile them up.
    if (!loginAwaited_ || refusalShown_)
        return;
    loginAwaited_ = false;
    refusalShown_ = true;
    const uint64_t token = ends_.current();
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
    refusalShown_ = false;
    if (!ends_.still(token))
        return;
    Screen.DisconnectEnabled = true;
    Screen.LoginButtonsEnabled = true;
    Changed();
}

void OnlineSession::LoginCorrect()
{
    loginAwaited_ = false;
    Screen.StatusVisible = false;
    Screen.LoginPanelShown = false;
    ShowLobby();
    // The focus leaves the hidden fields for the next control, the news
    // (a hidden field would go on blinking its caret).
    Focus(OnlineFocus::LobbyFromLoginPanel);
    Screen.DisconnectEnabled = true;
    Changed();
    // The name that logged in: the one OK sent, whatever the field holds by
    // now; the field's text when no log-in went out.
    std::string name = loginNameSent_;
    if (name.empty() && TypedUserName)
        name = TypedUserName();
    platform::registry().writeString(RegistryKey, LoginNameValue, name);
}

void OnlineSession::StartLine(const std::string& line)
{
    if (Match) {
        Match->Start(StartFields(line));
        return;
    }
    // No match can begin without the match part: the search ends, and the
    // server and the paired player hear at once that this side has left.
    EndSearch();
    send(match::kQuitLine);
}

// ---- the lobby's state -------------------------------------------------------------

void OnlineSession::ShowLobby()
{
    Screen.LobbyShown = true;
    Screen.DisconnectShown = true;
    Screen.CancelShown = false;
    Changed();
}

void OnlineSession::HideLobby()
{
    Screen.LobbyShown = false;
    Screen.DisconnectShown = false;
    Screen.CancelShown = false;
    Changed();
}

void OnlineSession::EndSearch()
{
    Screen.LevelSearched.fill(false);
    Screen.LevelLabelsEnabled = true;
    Screen.CancelShown = false;
    Changed();
}

// ---- StatusLabel ------------------------------------------------------------------

void OnlineSession::ShowStatus(const std::string& text, uint32_t color, bool overWell)
{
    if (overWell)
        Screen.StatusAt = OnlineScreen::Place::OverWell;
    Screen.StatusColor = color;
    Screen.StatusText = text;
    Screen.StatusVisible = true;
    if (overWell)
        ++Screen.StatusRaised;
    Changed();
}

void OnlineSession::StatusNormal()
{
    Screen.StatusVisible = false;
    Screen.StatusPoints = OnlineScreen::LayoutPoints;
    Screen.StatusAt = OnlineScreen::Place::Normal;
    Changed();
}

// ---- the ends -------------------------------------------------------------------

bool OnlineSession::BeginEnd(uint64_t& token)
{
    if (ending_)
        return false;
    ending_ = true;
    ends_.next();
    token = ends_.current();
    return true;
}

void OnlineSession::ShowEndText(const std::string& text, int points)
{
    if (points != 0)
        Screen.StatusPoints = points;
    Screen.StatusColor = OnlineScreen::Red;
    Screen.StatusText = text;
    Changed();
}

void OnlineSession::FinishAfter(uint32_t ms, uint64_t token)
{
    platform::Delay(ms);
    if (platform::applicationTerminated() || !ends_.still(token))
        return;
    CommonTail();
}

void OnlineSession::CommonTail()
{
    ending_ = true;
    ends_.next();
    for (platform::Timer* timer : {&ConnectTimer, &ClientTimer, &Timer4, &Timer3, &LockedTimer})
        timer->setEnabled(false);
    if (ServiceClient) {
        ServiceClient->OnDisconnected = nullptr;
        ServiceClient->Disconnect();
        // Freed once no read of it waits any more.
        ServiceClient.release()->deleteLater();
    }
    if (WindowGoes)
        WindowGoes();
    if (Main)
        Main->ShowMainWindow();
    gate_.requestRelease();
}

void OnlineSession::ClientError(const platform::NetError& error)
{
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    if (ServiceClient && ServiceClient->Connected())
        ServiceClient->Disconnect();
    Timer4.setEnabled(false);
    Screen.DisconnectShown = false;
    ShowEndText(ConnectErrorText(error), 0);
    FinishAfter(3000, token);
}

void OnlineSession::Timer4Timer()
{
    Timer4.setEnabled(false);
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    DisconnectClient();
    ClientTimer.setEnabled(false);
    ShowEndText(LangText("ONConnTimeout"), 0);
    FinishAfter(4000, token);
}

void OnlineSession::LockedTimerTimer()
{
    LockedTimer.setEnabled(false);
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    DisconnectClient();
    ShowEndText(LangText("ServerLocked"), 20);
    FinishAfter(4000, token);
}

void OnlineSession::Timer3Timer()
{
    Timer3.setEnabled(false);
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    DisconnectClient();
    ClientTimer.setEnabled(false);
    if (Match)
        Match->StopForConnectionLost();
    HideLobby();
    Screen.StatusVisible = true;
    ShowEndText(LangText("ONConnTerminated"), 0);
    FinishAfter(4000, token);
}

// ---- log-in panel and lobby ------------------------------------------------------

void OnlineSession::LogIn(const std::string& name, const std::string& password)
{
    if (name.empty() || password.empty()) {
        platform::MessageBox(platform::BoxKind::Warning, LangText("RegFieldEmpty"), platform::BoxButtons::Ok);
        return;
    }
    // ";" and "|" would cut the log-in line into other fields.
    if (HoldsLineSeparator(name)) {
        platform::MessageBox(platform::BoxKind::Error, LangText("UsernamePWInvalidChars"), platform::BoxButtons::Ok);
        return;
    }
    loginName_ = name;
    // On a dropped link the click stops here, its buttons still enabled.
    send(LoginLine(name, password));
    loginNameSent_ = name;
    loginAwaited_ = true;
    Screen.DisconnectEnabled = false;
    Screen.LoginButtonsEnabled = false;
    Changed();
}

void OnlineSession::LevelButtonsClick(int level)
{
    if (level < 1 || level > OnlineScreen::Levels)
        return;
    Screen.LevelSearched[size_t(level - 1)] = true;
    Screen.LevelLabelsEnabled = false;
    Screen.CancelShown = true;
    Changed();
    send(SearchLine(level));
}

void OnlineSession::Button10Click()
{
    EndSearch();
    send(kStopSearchLine);
}

void OnlineSession::Button15Click()
{
    send(kWhosOnlineLine);
}

void OnlineSession::Button11Click()
{
    DisconnectClient();
    CommonTail();
}

void OnlineSession::FormCloseQuery(bool& canClose)
{
    canClose = false;
    if (Match && Match->RefusesClose())
        return;
    if (!MatchSide::QuitPromptSaysYes())
        return;
    // No line is sent: the whole program ends.
    if (ServiceClient)
        ServiceClient->Disconnect();
    platform::terminateApplication();
}

void OnlineSession::SendRegister(const std::string& userName, const std::string& password,
                                 const std::string& mailLowerCase, const std::string& mailReply)
{
    // A write on a dropped link goes back to the registration's click.
    std::exception_ptr failed;
    Handle([&] {
        try {
            send(RegisterLine(userName, password, mailLowerCase, mailReply, session().Language));
        } catch (const LinkWriteFailed&) {
            failed = std::current_exception();
        }
    });
    if (failed)
        std::rethrow_exception(failed);
}
