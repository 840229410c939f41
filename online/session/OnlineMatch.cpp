#include "online/session/OnlineMatch.h"

#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "common/files/StrictInt.h"
#include "common/text/TextRoutines.h"
#include "lan/match/MatchLines.h"
#include "online/session/OnlineSession.h"
#include "online/lines/ServerLines.h"

namespace {

// The online reader: no start line, no "Recieved Lines", and the match
// lines leave the watchdog to the server's "GAMES" lines.
MatchReaderOptions onlineOptions()
{
    MatchReaderOptions options;
    options.StartLines = false;
    options.AcknowledgeLines = false;
    options.RestartsWatchdog = false;
    return options;
}

} // namespace

OnlineMatch::OnlineMatch(OnlineSession& session, RandomSource& random)
    : MatchSide(random), Reader(*this, onlineOptions()), session_(session), random_(random)
{
    Reader.Options.ChatPrefix = [this] { return ReplaceChar('\xA7', OpponentName, LangText("PlayerSays")); };
    Well.CellSize = session_.CellSize;
    ApplySwitches(session_.Switches);
    SpaceDropOn = session_.SpaceDropOn;
    Screen.GegnerHeight = MatchWell::Rows * Well.CellSize;
    // The texts of the match show in the window's own StatusLabel.
    Screen.StatusVisible = false;

    Well.OnTopOut = [this] { EndGame(); };
    // The tick ("LOOSE", "LINES ", "FIELD ..."), the height report and the
    // start time-out write from a timer: one box for a dropped link.
    RunTimersThrough([this](const std::function<void()>& handler) {
        Run([this, &handler] { session_.TimerWrites(handler); });
    });
    StartTimer.OnTimer = [this] { Run([this] { session_.TimerWrites([this] { StartTimerTimer(); }); }); };
}

OnlineMatch::~OnlineMatch()
{
    StopTimers();
    StartTimer.setEnabled(false);
}

void OnlineMatch::Run(const std::function<void()>& handler)
{
    session_.Handle(handler);
}

void OnlineMatch::SendLine(const std::string& line)
{
    session_.send(line);
}

// ---- the start ------------------------------------------------------------------

void OnlineMatch::Start(const std::string& fields)
{
    int32_t level = 0;
    if (!TryStrToInt(Split(';', 0, fields), level) || level < 1 || level > 9) {
        // No match at a level the game does not have: the search ends, and
        // the server and the paired player hear at once that this side left.
        session_.EndSearch();
        SendLine(match::kQuitLine);
        return;
    }
    match_.next();
    ending_ = false;
    countdownBegun_ = false;
    NewMirrorMatch();
    // The text of an end that still shows goes with it.
    session_.StatusNormal();
    session_.HideLobby();
    session_.EndSearch();
    Well.PreviewType = -1;
    Screen.PanelsVisible = true;
    Changed();
    Well.Sounds.play("GameFound");
    OpponentName = Split(';', 1, fields);
    // The own name is OK's: a log-in that no OK sent leaves "You".
    if (!session_.LoginName().empty())
        OwnName = session_.LoginName();
    Well.PieceSequence = match::PieceDigits(Split(';', 2, fields), random_);
    Well.NewGame(level);
    Screen.ButtonsEnabled = false;
    Changed();
    MatchStarted = true;
    SendLine("READY");
    noClose_ = true;
    StartTimer.setEnabled(true);
    // The hidden lobby's controls had the keys; the match takes them.
    if (session_.MoveFocus)
        session_.MoveFocus(OnlineFocus::Window);
    StartCountdown();
}

void OnlineMatch::StartCountdown()
{
    if (!MatchStarted || !OpponentReady || countdownBegun_ || ending_)
        return;
    // A second "READY" finds the count begun.
    countdownBegun_ = true;
    StartTimer.setEnabled(false);
    const uint64_t token = match_.current();

    if (session_.BringToFront)
        session_.BringToFront();
    OnlineScreen& status = session_.Screen;
    status.StatusAt = OnlineScreen::Place::OverWell;
    status.StatusPoints = CountdownPoints;
    status.StatusVisible = true;
    ++status.StatusRaised;
    for (int n = 5; n >= 1; --n) {
        if (n == 5 || n == 3 || n == 1)
            status.StatusColor = n == 5 ? MatchScreen::Green : n == 3 ? Yellow : MatchScreen::Red;
        status.StatusText = std::to_string(n);
        session_.Changed();
        platform::Delay(1000);
        // An end that ran during the wait has put the label back already.
        if (!match_.still(token) || ending_ || session_.Ending())
            return;
    }
    session_.StatusNormal();

    Well.StartPlay();
    Screen.ButtonsEnabled = true;
    noClose_ = false;
    Changed();
    if (Well.ShowFieldOn)
        SendLine(match::kGetFieldYesLine);
    if (session_.Main)
        session_.Main->SwitchToInGameTrack();
}

// ---- the lines --------------------------------------------------------------------

void OnlineMatch::MatchLine(const std::string& line)
{
    // The server asks for the last line again, also while an end shows.
    if (line == kRepeatLine) {
        session_.SendLastAgain();
        return;
    }
    // Once an end has begun no line changes the match any more.
    if (ending_)
        return;
    if (line == "READY") {
        OpponentReady = true;
        StartCountdown();
        return;
    }
    Reader.Read(line);
}

void OnlineMatch::OpponentsFieldClosed()
{
    Run([this] { SendLine(match::kGetFieldNoLine); });
}

void OnlineMatch::StatusImageClick(int image)
{
    Run([this, image] { image == 1 ? StatusImage1Click() : StatusImage2Click(); });
}

// ---- the ends -----------------------------------------------------------------------

bool OnlineMatch::BeginEnd()
{
    if (ending_ || !MatchStarted)
        return false;
    ending_ = true;
    StartTimer.setEnabled(false);
    Well.StopPlay();
    return true;
}

void OnlineMatch::ShowThenReturn(uint64_t token, const std::string& text, uint32_t color, bool overWell,
                                 uint32_t waitMs)
{
    session_.ShowStatus(text, color, overWell);
    platform::Delay(waitMs);
    // Another end, or the window's own end, came during the wait.
    if (!match_.still(token) || session_.Ending())
        return;
    ReturnToLobby();
}

void OnlineMatch::EndGame()
{
    if (!BeginEnd())
        return;
    const uint64_t token = match_.current();
    Screen.ButtonsEnabled = false;
    Changed();
    SendLine(match::kLooseLine);
    Well.Sounds.play("Meep");
    Well.LoseFill();
    if (!match_.still(token))
        return;
    ShowThenReturn(token, LangText("Loose"), MatchScreen::Red, true, 3000);
}

void OnlineMatch::OpponentLost()
{
    if (!BeginEnd())
        return;
    const uint64_t token = match_.current();
    Screen.ButtonsEnabled = false;
    Screen.GegnerHeight = 0;
    Changed();
    Well.Sounds.play("Levelup");
    ShowThenReturn(token, LangText("Win"), MatchScreen::Green, true, 4000);
}

void OnlineMatch::OpponentLeft()
{
    if (!BeginEnd())
        return;
    const uint64_t token = match_.current();
    Screen.PanelsVisible = false;
    Well.FreeAllCells();
    Changed();
    ShowThenReturn(token, LangText("MPQuit"), MatchScreen::White, false, 4000);
}

void OnlineMatch::StartTimerTimer()
{
    StartTimer.setEnabled(false);
    if (countdownBegun_ || !BeginEnd())
        return;
    const uint64_t token = match_.current();
    // The server and the paired player hear that this side has given up.
    SendLine(match::kQuitLine);
    Screen.PanelsVisible = false;
    Well.FreeAllCells();
    Changed();
    ShowThenReturn(token, LangText("NGConnTerminated"), MatchScreen::Red, false, 4000);
}

void OnlineMatch::MenuButtonClick()
{
    Run([this] {
        if (ending_ || !Screen.PanelsVisible)
            return;
        const uint64_t token = match_.current();
        if (!LeavePromptSaysYes())
            return;
        // The match ended while the box was open: nothing is left to leave.
        if (!match_.still(token) || session_.Ending() || !BeginEnd())
            return;
        SendLine(match::kQuitLine);
        ReturnToLobby();
    });
}

void OnlineMatch::ReturnToLobby()
{
    Well.FreeAllCells();
    ++Screen.ButtonsLeft;
    session_.StatusNormal();
    Screen.PanelsVisible = false;
    Screen.GegnerHeight = MatchWell::Rows * Well.CellSize;
    if (ReleaseMirror)
        ReleaseMirror();
    Screen.ButtonsEnabled = true;
    Changed();
    session_.ShowLobby();
    MatchStarted = false;
    OpponentReady = false;
    noClose_ = false;
    ending_ = false;
    StartTimer.setEnabled(false);
    match_.next();
}

void OnlineMatch::StopForConnectionLost()
{
    ending_ = true;
    noClose_ = false;
    StartTimer.setEnabled(false);
    Well.StopPlay();
    Screen.PanelsVisible = false;
    if (ReleaseMirror)
        ReleaseMirror();
    Well.FreeAllCells();
    Changed();
    match_.next();
}

void OnlineMatch::FormShow()
{
    Changed();
}
