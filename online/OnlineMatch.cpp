#include "online/OnlineMatch.h"

#include "common/FormLook.h"
#include "common/LabelButton.h"
#include "common/MainWindowLink.h"
#include "common/Session.h"
#include "common/StrictInt.h"
#include "common/TextRoutines.h"
#include "lan/MatchLines.h"
#include "online/OnlineForm.h"
#include "online/ServerLines.h"
#include "platform/Dialogs.h"
#include "platform/Text1252.h"

#include <QLabel>

namespace {

// StatusLabel's rows, and its place when it is not over the well.
constexpr int StatusTop = 168;
constexpr int StatusHeight = 225;
constexpr int StatusLeft = 40;

constexpr QRgb Aqua = 0x00FFFF;
constexpr QRgb Lime = 0x00FF00;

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

OnlineMatch::OnlineMatch(TOnline& online, RandomSource& random)
    : MatchSide(random), Reader(*this, onlineOptions()), online_(online), random_(random)
{
    Reader.Options.ChatPrefix = [this] { return ReplaceChar('\xA7', opponent_, LangText("PlayerSays")); };
    Well.CellSize = online_.CellSize;
    Well.Sounds.SoundsOn = online_.SoundsOn;
    Well.Sounds.LinekillSoundsOn = online_.LinekillSoundsOn;
    Well.ShowFieldOn = online_.ShowFieldOn;
    Well.AllowFieldOn = online_.AllowFieldOn;
    ChatOn = online_.ChatOn;
    SpaceDropOn = online_.SpaceDropOn;
    Screen.GegnerHeight = MatchWell::Rows * Well.CellSize;
    Screen.StatusVisible = false;

    Well.OnTopOut = [this] { EndGame(); };
    // The tick ("LOOSE", "LINES ", "FIELD ..."), the height report and the
    // start time-out write from a timer: one box for a dropped link.
    Well.Timer1.OnTimer = [this] { run([this] { online_.TimerWrites([this] { Timer1Timer(); }); }); };
    Well.Timer2.OnTimer = [this] { run([this] { online_.TimerWrites([this] { Well.Timer2Timer(); }); }); };
    ChatTimer.OnTimer = [this] { run([this] { ChatTimerTimer(); }); };
    StartTimer.OnTimer = [this] { run([this] { online_.TimerWrites([this] { StartTimerTimer(); }); }); };

    // The window shows the texts of the match in its own StatusLabel.
    Controls_ = std::make_unique<MatchControls>(online_, *this, QPoint(40, 32), false);
    Controls_->OnMenuClick = [this] { MenuButtonClick(); };
    Controls_->OnExitClick = [this] { run([this] { ExitButtonClick(); }); };
    Controls_->OnStatusImageClick = [this](int image) {
        run([this, image] { image == 1 ? StatusImage1Click() : StatusImage2Click(); });
    };
    Controls_->Captions();

    auto* panel1 = online_.findChild<QWidget*>("Panel1");
    LabelUsername = look::makeLabel(panel1, "LabelUsername", {8, 416, 89, 17}, 11, Aqua, Qt::AlignHCenter | Qt::AlignTop);
    LabelUsername->setText("You");
    Label8 = look::makeLabel(panel1, "Label8", {8, 432, 89, 17}, 11, White, Qt::AlignHCenter | Qt::AlignTop);
    Label8->setText("vs.");
    LabelOpponent = look::makeLabel(panel1, "LabelOpponent", {8, 448, 89, 17}, 11, Lime, Qt::AlignHCenter | Qt::AlignTop);
    LabelOpponent->setText("Opponent");
    Controls_->Sync();
}

OnlineMatch::~OnlineMatch()
{
    for (platform::Timer* t : {&Well.Timer1, &Well.Timer2, &ChatTimer, &StartTimer})
        t->setEnabled(false);
    Controls_.reset();
    if (opponentsField_)
        delete opponentsField_.data();
}

void OnlineMatch::run(const std::function<void()>& handler)
{
    online_.Handle(handler);
}

void OnlineMatch::SendLine(const std::string& line)
{
    online_.send(line);
}

bool OnlineMatch::Started() const
{
    return online_.MatchStarted;
}

// ---- the start ------------------------------------------------------------------

void OnlineMatch::Start(const std::string& fields)
{
    int32_t level = 0;
    if (!TryStrToInt(Split(';', 0, fields), level) || level < 1 || level > 9) {
        // No match at a level the game does not have: the search ends, and
        // the server and the paired player hear at once that this side left.
        online_.Lobby.EndSearch();
        SendLine(kQuitLine);
        return;
    }
    match_.next();
    ending_ = false;
    countdownBegun_ = false;
    mirrorOpened_ = false;
    // The text of an end that still shows goes with it.
    StatusLabelNormal();
    online_.Lobby.Hide();
    online_.Lobby.EndSearch();
    Well.PreviewType = -1;
    Screen.PanelsVisible = true;
    Changed();
    Well.Sounds.play("GameFound");
    opponent_ = Split(';', 1, fields);
    LabelOpponent->setText(platform::toQString(opponent_));
    // The own name is OK's: a log-in that no OK sent leaves "You".
    if (!online_.LoginName().empty())
        LabelUsername->setText(platform::toQString(online_.LoginName()));
    Well.PieceSequence = match::PieceDigits(Split(';', 2, fields), random_);
    Well.NewGame(level);
    Screen.ButtonsEnabled = false;
    Changed();
    online_.MatchStarted = true;
    SendLine("READY");
    noClose_ = true;
    StartTimer.setEnabled(true);
    // The hidden lobby's controls had the keys; the match takes them.
    online_.setFocus();
    StartCountdown();
}

void OnlineMatch::StartCountdown()
{
    if (!online_.MatchStarted || !online_.OpponentReady || countdownBegun_ || ending_)
        return;
    // A second "READY" finds the count begun.
    countdownBegun_ = true;
    StartTimer.setEnabled(false);
    const uint64_t token = match_.current();

    if (online_.isMinimized())
        online_.showNormal();
    online_.raise();
    online_.activateWindow();
    QLabel* label = online_.StatusLabel;
    label->setGeometry(MatchLayout::BarWidth, StatusTop, MatchWell::Columns * Well.CellSize, StatusHeight);
    online_.SetStatusPoints(CountdownPoints);
    label->show();
    label->raise();
    for (int n = 5; n >= 1; --n) {
        if (n == 5 || n == 3 || n == 1)
            look::setColors(label, n == 5 ? Green : n == 3 ? Yellow : Red);
        label->setText(QString::number(n));
        platform::Delay(1000);
        // An end that ran during the wait has put the label back already.
        if (!match_.still(token) || ending_ || online_.Ending())
            return;
    }
    StatusLabelNormal();

    Well.StartPlay();
    Screen.ButtonsEnabled = true;
    noClose_ = false;
    Changed();
    if (Well.ShowFieldOn)
        SendLine("GET FIELD YES");
    if (online_.Neighbours.Main)
        online_.Neighbours.Main->SwitchToInGameTrack();
}

void OnlineMatch::StatusLabelNormal()
{
    QLabel* label = online_.StatusLabel;
    label->hide();
    online_.SetStatusPoints(TOnline::StatusPoints);
    label->setGeometry(StatusLeft, StatusTop, TOnline::ClientWidth - StatusLeft, StatusHeight);
}

// ---- the lines --------------------------------------------------------------------

void OnlineMatch::MatchLine(const std::string& line)
{
    // The server asks for the last line again, also while an end shows.
    if (line == kRepeatLine) {
        online_.SendLastAgain();
        return;
    }
    // Once an end has begun no line changes the match any more.
    if (ending_)
        return;
    if (line == "READY") {
        online_.OpponentReady = true;
        StartCountdown();
        return;
    }
    Reader.Read(line);
}

OpponentWell* OnlineMatch::Mirror()
{
    TOpponentsField* field = OpponentsField();
    return field ? &field->Cells : nullptr;
}

TOpponentsField* OnlineMatch::OpponentsField() const
{
    return opponentsField_ && !opponentsField_->Released() ? opponentsField_.data() : nullptr;
}

void OnlineMatch::OpenMirror()
{
    // One per match: a repeated "SEND FIELD" opens no second one.
    if (mirrorOpened_)
        return;
    mirrorOpened_ = true;
    auto* field = new TOpponentsField(*this, true);
    opponentsField_ = field;
    // Placed once shown, when the window system has given it its frame.
    field->show();
    field->PlaceBeside(online_);
}

void OnlineMatch::ReleaseOpponentsField()
{
    if (opponentsField_)
        opponentsField_->Release();
    opponentsField_ = nullptr;
}

void OnlineMatch::OpponentsFieldClosed()
{
    run([this] { SendLine("GET FIELD NO"); });
}

QWidget* OnlineMatch::OwnerWindow()
{
    return &online_;
}

// ---- the ends -----------------------------------------------------------------------

bool OnlineMatch::BeginEnd()
{
    if (ending_ || !online_.MatchStarted)
        return false;
    ending_ = true;
    StartTimer.setEnabled(false);
    Well.StopPlay();
    return true;
}

void OnlineMatch::ShowStatus(const std::string& text, QRgb color, bool overWell)
{
    QLabel* label = online_.StatusLabel;
    if (overWell)
        label->setGeometry(MatchLayout::BarWidth, StatusTop, MatchWell::Columns * Well.CellSize, StatusHeight);
    look::setColors(label, color);
    label->setText(platform::toQString(text));
    label->show();
    if (overWell)
        label->raise();
}

void OnlineMatch::ShowThenReturn(uint64_t token, const std::string& text, QRgb color, bool overWell, uint32_t waitMs)
{
    ShowStatus(text, color, overWell);
    platform::Delay(waitMs);
    // Another end, or the window's own end, came during the wait.
    if (!match_.still(token) || online_.Ending())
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
    SendLine("LOOSE");
    Well.Sounds.play("Meep");
    Well.LoseFill();
    if (!match_.still(token))
        return;
    ShowThenReturn(token, LangText("Loose"), Red, true, 3000);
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
    ShowThenReturn(token, LangText("Win"), Green, true, 4000);
}

void OnlineMatch::OpponentLeft()
{
    if (!BeginEnd())
        return;
    const uint64_t token = match_.current();
    Screen.PanelsVisible = false;
    Well.FreeAllCells();
    Changed();
    ShowThenReturn(token, LangText("MPQuit"), White, false, 4000);
}

void OnlineMatch::StartTimerTimer()
{
    StartTimer.setEnabled(false);
    if (countdownBegun_ || !BeginEnd())
        return;
    const uint64_t token = match_.current();
    // The server and the paired player hear that this side has given up.
    SendLine(kQuitLine);
    Screen.PanelsVisible = false;
    Well.FreeAllCells();
    Changed();
    ShowThenReturn(token, LangText("NGConnTerminated"), Red, false, 4000);
}

void OnlineMatch::MenuButtonClick()
{
    run([this] {
        if (ending_ || !Screen.PanelsVisible)
            return;
        const uint64_t token = match_.current();
        if (platform::MessageBox(platform::BoxKind::Warning, LangText("MPLeavePrompt"), platform::BoxButtons::YesNo) !=
            platform::BoxAnswer::Yes)
            return;
        // The match ended while the box was open: nothing is left to leave.
        if (!match_.still(token) || online_.Ending() || !BeginEnd())
            return;
        SendLine(kQuitLine);
        ReturnToLobby();
    });
}

void OnlineMatch::ExitButtonClick()
{
    // Gone all the same when the quit prompt is answered No; the opponent
    // is not told.
    ReleaseOpponentsField();
    online_.close();
}

void OnlineMatch::ReturnToLobby()
{
    Well.FreeAllCells();
    Controls_->MenuButton()->ButtonsMouseLeave();
    Controls_->ExitButton()->ButtonsMouseLeave();
    StatusLabelNormal();
    Screen.PanelsVisible = false;
    Screen.GegnerHeight = MatchWell::Rows * Well.CellSize;
    ReleaseOpponentsField();
    Screen.ButtonsEnabled = true;
    Changed();
    online_.Lobby.Show();
    online_.MatchStarted = false;
    online_.OpponentReady = false;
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
    ReleaseOpponentsField();
    Well.FreeAllCells();
    Changed();
    match_.next();
}

void OnlineMatch::FormShow()
{
    Changed();
}
