/*
 * Runs one side of a local-network match: the host's line server or the guest's polled connection,
 * the start, the watchdogs and the ends. Every timer, network callback, key and click goes through
 * run(), so the release gate never lets the window go while one of them is running. A match starts
 * through ServerInit (host) or StartFromLine (guest), and both reach BeginPlay, which turns the
 * silence watchdog on and the start time-out off. Each end first claims ending_ through BeginEnd,
 * then stops the well and the timers, closes the link, shows its status and finishes in CommonEnd.
 */
#include "lan/match/NetworkMatch.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "lan/match/MatchLines.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"

namespace {

// The chat prefix is a lambda, so the language text is looked up each time it is used rather than
// once here.
MatchReaderOptions localOptions()
{
    MatchReaderOptions options;
    options.ChatPrefix = [] { return LangText("OpponentSays"); };
    return options;
}

} // namespace

// When the gate releases, it calls ReleaseWindow if the window has set it. random_ is kept so the
// host can draw sequences and the guest can read them from the start line.
NetworkMatch::NetworkMatch(MainWindowLink& mainWindow, LanEndpoint endpoint, RandomSource& random)
    : MatchSide(random), Reader(*this, localOptions()), Gate([this] {
          if (ReleaseWindow)
              ReleaseWindow();
      }),
      main_(mainWindow), endpoint_(endpoint), random_(random)
{
    // A top-out of the own well is end A.
    Well.OnTopOut = [this] { EndGame(); };
    // MatchSide gets run() as its timer wrapper, so its timer handlers also pass through the gate.
    RunTimersThrough([this](const std::function<void()>& handler) { run(handler); });
    Timer3.OnTimer = [this] { run([this] { Timer3Timer(); }); };
    Timer4.OnTimer = [this] { run([this] { Timer4Timer(); }); };
    ClientTimer.OnTimer = [this] { run([this] { ClientTimerTimer(); }); };
    // The start time-out counts from the window's creation.
    Timer4.setEnabled(true);
}

// All timers go off, so none can fire into an object being destroyed.
NetworkMatch::~NetworkMatch()
{
    StopTimers();
    for (platform::Timer* t : {&Timer3, &Timer4, &ClientTimer})
        t->setEnabled(false);
}

void NetworkMatch::run(const std::function<void()>& handler)
{
    Gate.run(handler);
}

// IsHost is set both here and in the reader's options. Each start line draws a fresh sequence and
// stores it in the well first, so the host plays the same sequence it sends.
void NetworkMatch::HostFor(const std::string& guestAddress)
{
    IsHost = true;
    Reader.Options.IsHost = true;
    server_ = std::make_unique<MatchServer>(endpoint_, guestAddress);
    server_->MakeStartLine = [this] {
        Well.PieceSequence = match::NewSequence(random_);
        return match::StartLine(Level, Well.PieceSequence);
    };
    server_->OnInit = [this] { run([this] { ServerInit(); }); };
    server_->OnLine = [this](const std::string& line) { run([this, &line] { Take(line); }); };
    server_->OnDisconnected = [this] { run([this] { ServerDisconnected(); }); };
    server_->Listen();
}

// Takes ownership of the guest's link and starts the 250 ms poll.
void NetworkMatch::Adopt(std::unique_ptr<LineConnection> client)
{
    client_ = std::move(client);
    ClientTimer.setEnabled(true);
}

// Writes to whichever link exists; with neither, the line is dropped.
void NetworkMatch::SendLine(const std::string& line)
{
    if (server_)
        server_->Write(line);
    if (client_)
        client_->WriteLn(line);
}

// Once an end has begun, incoming lines are ignored; OnLineTaken sees each line before the reader
// does.
void NetworkMatch::Take(const std::string& line)
{
    if (ending_)
        return;
    if (OnLineTaken)
        OnLineTaken(line);
    Reader.Read(line);
}

// The host starts play when the server reports the guest ready: the connecting status goes away
// and the panels appear.
void NetworkMatch::ServerInit()
{
    if (ending_)
        return;
    Screen.StatusVisible = false;
    Screen.PanelsVisible = true;
    BeginPlay();
}

// A drop before the start ends nothing here; the start time-out Timer4 still covers that case.
void NetworkMatch::ServerDisconnected()
{
    if (!ending_ && started_)
        MultiplayerDisconnect();
}

void NetworkMatch::ClientTimerTimer()
{
    if (!client_ || !client_->Connected())
        return;
    // A host that closed behind a burst of lines: what it sent before goes
    // on one line a poll for as long as the watchdog waits for a silent
    // host, then the match ends as for a closed link and the rest is
    // dropped. Its "LOOSE" comes 3 s before its close, so its loss is read.
    if (started_ && !ending_ && client_->PeerClosed()) {
        // The first poll that sees the close records its time; a later poll ends the match once
        // Timer3's interval has passed. Example: close seen at 1000 ms with an 8000 ms interval,
        // so the first poll at or after 9000 ms ends it.
        if (!hostClosed_) {
            hostClosed_ = true;
            hostClosedAt_ = platform::TickCount();
        } else if (platform::TickCount() - hostClosedAt_ >= Timer3.interval()) {
            MultiplayerDisconnect();
            return;
        }
    }
    // One line is read per poll; an empty result takes nothing.
    std::string line;
    try {
        line = client_->ReadLn(10);
    } catch (const platform::NetError&) {
        if (ending_)
            return;
        if (started_) {
            MultiplayerDisconnect(); // the link is lost: one end, no box
            return;
        }
        throw; // before the start: shown once, the link is gone with it
    }
    if (!line.empty())
        Take(line);
}

// The guest switches the screen even when the level cannot be read; in that case it answers
// "Level?" and play does not begin. Level is set before BeginPlay because NewGame reads it.
bool NetworkMatch::StartFromLine(const std::string& line)
{
    Screen.StatusVisible = false;
    Screen.PanelsVisible = true;
    Changed();
    int32_t level = 0;
    if (!match::StartLevel(line, level)) {
        SendLine("Level?");
        return false;
    }
    Well.PieceSequence = match::StartSequence(line, random_);
    Level = level;
    BeginPlay();
    return true;
}

// NewGame resets the well before StartPlay starts its timers. When the opponent's field is shown,
// its reports are requested at once.
void NetworkMatch::BeginPlay()
{
    Well.NewGame(Level);
    if (Well.ShowFieldOn)
        SendLine(match::kGetFieldYesLine);
    Well.StartPlay();
    Timer3.setEnabled(true);
    Timer4.setEnabled(false);
    started_ = true;
    Changed();
    main_.SwitchToInGameTrack();
}

// Repeats the start line with the same level and sequence, so the opponent gets exactly what this
// side plays.
void NetworkMatch::SendStartLineAgain()
{
    SendLine(match::StartLine(Level, Well.PieceSequence));
}

// Turning the timer off and on restarts the 8 s silence count; this happens only during play.
void NetworkMatch::RestartWatchdog()
{
    if (!started_ || ending_)
        return;
    Timer3.setEnabled(false);
    Timer3.setEnabled(true);
}

void NetworkMatch::OpponentsFieldClosed()
{
    SendLine(match::kGetFieldNoLine);
}

// The key is passed by reference, so the handler can change the caller's value.
void NetworkMatch::KeyDown(int& key)
{
    run([this, &key] { FormKeyDown(key); });
}

void NetworkMatch::KeyUp(int key)
{
    run([this, key] { FormKeyUp(key); });
}

void NetworkMatch::KeyPress(char c)
{
    run([this, c] { FormKeyPress(c); });
}

// Image 1 goes to the first handler; any other value goes to the second.
void NetworkMatch::StatusImageClick(int image)
{
    run([this, image] { image == 1 ? StatusImage1Click() : StatusImage2Click(); });
}

// Only the first caller gets true, so each end runs at most once.
bool NetworkMatch::BeginEnd()
{
    if (ending_)
        return false;
    ending_ = true;
    return true;
}

void NetworkMatch::ShowStatus(const std::string& text, uint32_t color, bool overWell)
{
    Screen.StatusText = text;
    Screen.StatusColor = color;
    Screen.StatusOverWell = overWell;
    Screen.StatusVisible = true;
    Changed();
    if (OnRepaint)
        OnRepaint();
}

// The host closes only the opponent; the server keeps running until StopServer. The guest stops
// its poll before disconnecting.
void NetworkMatch::CloseLink()
{
    if (server_)
        server_->CloseOpponent();
    ClientTimer.setEnabled(false);
    if (client_ && client_->Connected())
        client_->Disconnect();
}

void NetworkMatch::StopServer()
{
    if (server_)
        server_->Stop();
}

// The gate only requests the release; it happens after the handlers still running have returned.
void NetworkMatch::CommonEnd()
{
    if (HideWindow)
        HideWindow();
    main_.ShowMainWindow();
    if (ReleaseMirror)
        ReleaseMirror();
    Gate.requestRelease();
}

// LOOSE is sent and the poll stops before the lose fill and the 3 s status, and only then is the
// link closed.
void NetworkMatch::EndGame()
{
    if (!BeginEnd())
        return;
    Well.StopPlay();
    Timer3.setEnabled(false);
    Screen.ButtonsEnabled = false;
    Changed();
    SendLine(match::kLooseLine);
    ClientTimer.setEnabled(false);
    Well.Sounds.play("Meep");
    Well.LoseFill();
    ShowStatus(LangText("Loose"), MatchScreen::Red, true);
    platform::Delay(3000);
    CloseLink();
    StopServer();
    CommonEnd();
}

// The link closes before the win status, and the opponent-height bar drops to zero.
void NetworkMatch::OpponentLost()
{
    if (!BeginEnd())
        return;
    Well.StopPlay();
    Timer3.setEnabled(false);
    CloseLink();
    Screen.ButtonsEnabled = false;
    Screen.GegnerHeight = 0;
    Well.Sounds.play("Levelup");
    ShowStatus(LangText("Win"), MatchScreen::Green, true);
    platform::Delay(4000);
    StopServer();
    CommonEnd();
}

// With clearWell false, the well and panels stay as they are; Timer4 also goes off, because this
// end can come before the start.
void NetworkMatch::LinkEnd(const std::string& text, uint32_t color, bool clearWell)
{
    Well.StopPlay();
    Timer3.setEnabled(false);
    Timer4.setEnabled(false);
    CloseLink();
    if (clearWell) {
        Screen.PanelsVisible = false;
        Well.FreeAllCells();
    }
    ShowStatus(text, color, false);
    platform::Delay(4000);
    StopServer();
    CommonEnd();
}

void NetworkMatch::MultiplayerDisconnect()
{
    if (BeginEnd())
        LinkEnd(LangText("MPQuit"), MatchScreen::White, true);
}

// End D: no restart of the watchdog for 8 s.
void NetworkMatch::Timer3Timer()
{
    if (BeginEnd())
        LinkEnd(LangText("NGConnTerminated"), MatchScreen::Red, true);
}

void NetworkMatch::Timer4Timer()
{
    // In place of the connecting text.
    if (BeginEnd())
        LinkEnd(LangText("NGConnTerminated"), MatchScreen::Red, false);
}

// Sends the quit line and leaves at once, with no status and no delay.
void NetworkMatch::MenuButtonClick()
{
    run([this] {
        if (ending_)
            return;
        if (!LeavePromptSaysYes())
            return;
        if (!BeginEnd())
            return; // the match ended while the box was open
        Well.StopPlay();
        Timer3.setEnabled(false);
        SendLine(match::kQuitLine);
        CloseLink();
        StopServer();
        CommonEnd();
    });
}

// mayClose stays false unless the handler runs through to Yes. ending_ is set directly rather than
// through BeginEnd, and the application is terminated after the quit line.
bool NetworkMatch::FormCloseQuery()
{
    bool mayClose = false;
    run([this, &mayClose] {
        // Connecting, and on the screens of an opponent gone or a lost link:
        // the window stays, without a word.
        if (!Screen.PanelsVisible)
            return;
        if (!QuitPromptSaysYes())
            return;
        ending_ = true;
        Well.StopPlay();
        Timer3.setEnabled(false);
        SendLine(match::kQuitLine);
        CloseLink();
        platform::terminateApplication();
        mayClose = true;
    });
    return mayClose;
}

// Releases only the mirror and the window; no end steps run here.
void NetworkMatch::FormClose()
{
    if (ReleaseMirror)
        ReleaseMirror();
    Gate.requestRelease();
}
