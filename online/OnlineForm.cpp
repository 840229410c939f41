#include "online/OnlineForm.h"

#include "common/Config.h"
#include "common/ConnectErrorText.h"
#include "common/FormLook.h"
#include "common/Greeting.h"
#include "common/LabelButton.h"
#include "common/MainWindowLink.h"
#include "common/ProgramNames.h"
#include "common/Session.h"
#include "common/SettingsFile.h"
#include "common/TextRoutines.h"
#include "online/LevelLabel.h"
#include "online/NewsBox.h"
#include "online/OnlineMatch.h"
#include "online/ServerLines.h"
#include "online/WhosOnlineForm.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Text1252.h"
#include "quilmar/Quilmar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>

namespace {

const std::string kRegistryKey = "Software/Morvino Brimfall";
const std::string kLoginNameValue = "LoginName";

// Font sizes are given in points on a 96-dpi screen.
int pixelsOfPoints(int points)
{
    return (points * 96 + 36) / 72;
}

std::string withPlaceholder(const std::string& text, const std::string& value)
{
    return ReplaceChar('\xA7', value, text);
}

} // namespace

TOnline::TOnline(const OnlineNeighbours& neighbours)
    : Lobby(this), Neighbours(neighbours), gate_([this] { deleteLater(); })
{
    setObjectName("Online");
    look::setupWindow(this, "Brimfall Online", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    StatusLabel = look::makeLabel(this, "StatusLabel", {8, 168, 401, 225}, pixelsOfPoints(StatusPoints), White,
                                  Qt::AlignHCenter | Qt::AlignTop);
    StatusLabel->setWordWrap(true);
    // Like a label drawn on the window: the controls under it take the clicks.
    StatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    LoginPanel = new OnlineLoginPanel(this);

    LoginPanel->OnOk = [this] { Handle([this] { Button13Click(); }); };
    LoginPanel->Button14->OnClick = [this] { Handle([this] { Button14Click(); }); };
    Lobby.OnLevelClick = [this](int level) { Handle([this, level] { LevelButtonsClick(level); }); };
    Lobby.Button10->OnClick = [this] { Handle([this] { Button10Click(); }); };
    Lobby.Button11->OnClick = [this] { Handle([this] { Button11Click(); }); };
    Lobby.Button12->OnClick = [this] { Handle([this] { Button12Click(); }); };
    Lobby.Button15->OnClick = [this] { Handle([this] { Button15Click(); }); };

    wireTimer(ConnectTimer, &TOnline::ConnectTimerTimer);
    wireTimer(ClientTimer, &TOnline::ClientTimerTimer);
    wireTimer(Timer4, &TOnline::Timer4Timer);
    wireTimer(Timer3, &TOnline::Timer3Timer);
    wireTimer(LockedTimer, &TOnline::LockedTimerTimer);
    ConnectTimer.setEnabled(true);
    ClientTimer.setEnabled(true);
    Timer4.setEnabled(true);

    // While a match shows, the window sees every key before its controls
    // and keeps it: none of them moves anything but the match. In the lobby
    // and on the log-in panel a control that has the focus takes its keys.
    keys_ = std::make_unique<platform::KeyPreview>(
        this,
        [this](int& key) {
            if (Match && HasKeys())
                Handle([&] { Match->FormKeyDown(key); });
        },
        [this](int& key) {
            if (Match && HasKeys())
                Handle([&] { Match->FormKeyUp(key); });
        },
        [this](int) { return Match && Match->PanelShown(); },
        [this](char c) {
            if (Match && HasKeys())
                Handle([&] { Match->FormKeyPress(c); });
        });
}

TOnline::~TOnline()
{
    keys_.reset();
    Match.reset();
    if (currentOnlineWindow() == this)
        setCurrentOnlineWindow(nullptr);
}

bool TOnline::HasKeys() const
{
    if (Match && Match->PanelShown())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || focus->window() != this || !focus->isVisible();
}

void TOnline::wireTimer(platform::Timer& timer, void (TOnline::*handler)())
{
    timer.OnTimer = [this, handler] { Handle([this, handler] { (this->*handler)(); }); };
}

bool TOnline::Handle(const std::function<void()>& handler)
{
    return gate_.run(handler);
}

void TOnline::FormCreate()
{
    MatchStarted = false;
    OpponentReady = false;
    CellSize = (ClientWidth - MatchLayout::PanelWidth - MatchLayout::BarWidth) / WellEngine::Columns;
    const QPixmap buttonBitmap = platform::bitmapResource("Button");
    for (int n = 2; n <= 9; ++n)
        if (auto* image = findChild<QLabel*>(QString("Image%1").arg(n)))
            image->setPixmap(buttonBitmap);

    const SettingsReading settings = ReadSettings(session().UserDataFolder, SettingsRecord::AllowField);
    SoundsOn = settings.On(SettingsRecord::PlaySounds);
    LinekillSoundsOn = settings.On(SettingsRecord::PlayLinekillSounds);
    ChatOn = settings.On(SettingsRecord::Chat);
    ShowFieldOn = settings.On(SettingsRecord::ShowField);
    AllowFieldOn = settings.On(SettingsRecord::AllowField);
    SpaceDropOn = true;
    Match = std::make_unique<OnlineMatch>(*this);

    Lobby.Button10->setCaption(LangText("Cancel"));
    Lobby.Button11->setCaption(LangText("ONDisconnect"));
    Lobby.Button12->setCaption(LangText("ONSendMail"));
    LoginPanel->Button14->setCaption(LangText("Register"));
    Lobby.Button15->setCaption(LangText("ONWho"));
    StatusLabel->setText(platform::toQString(LangText("ONConnecting")));
    Lobby.Label5->setText(platform::toQString(LangText("ONSelectLevel") + ":"));
    LoginPanel->Label6->setText(platform::toQString(LangText("Username") + ":"));
    LoginPanel->Label7->setText(platform::toQString(LangText("Password") + ":"));

    platform::Registry& registry = platform::registry();
    if (registry.valueExists(kRegistryKey, kLoginNameValue))
        LoginPanel->Username->setText(platform::toQString(registry.readString(kRegistryKey, kLoginNameValue)));

    Lobby.RichEdit1->EnableLinkDetection();

    const HostAndPort server = SplitHostPort(config().GameServerHost, kGameServerPort);
    ServiceClient = std::make_unique<LineConnection>();
    ServiceClient->Host = server.host;
    ServiceClient->Port = server.port;
    ServiceClient->OnDisconnected = [this] { WatchAfterClose(); };
}

// ---- the connection -----------------------------------------------------------

void TOnline::send(const std::string& text)
{
    LastSent = text;
    WriteToServer(text);
}

void TOnline::SendLastAgain()
{
    WriteToServer(LastSent);
}

void TOnline::WriteToServer(const std::string& text)
{
    if (!ServiceClient || !ServiceClient->Connected() || !ServiceClient->WriteLn(text))
        throw LinkWriteFailed();
}

void TOnline::TimerWrites(const std::function<void()>& handler)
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

void TOnline::DisconnectClient()
{
    if (ServiceClient)
        ServiceClient->Disconnect();
}

void TOnline::ConnectTimerTimer()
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

void TOnline::ClientTimerTimer()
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

void TOnline::WatchAfterClose()
{
    // The server closed (or the link was given up). Before the greeting
    // Timer4 ends the window, after "LOCKED" LockedTimer; otherwise the
    // watchdog does, also when no "GAMES" line has come yet.
    if (ending_ || Timer4.enabled() || LockedTimer.enabled() || Timer3.enabled())
        return;
    Timer3.setEnabled(true);
}

void TOnline::ClientRead(const std::string& line)
{
    if (ending_)
        return;
    if (IsGamesLine(line)) {
        const auto counts = WaitingCounts(line);
        const std::string text = LangText("ONPlayersWaiting");
        for (size_t i = 0; i < counts.size(); ++i)
            Lobby.Waiting[i]->setText(platform::toQString(withPlaceholder(text, counts[i])));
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

void TOnline::ReadLobbyLine(const std::string& line)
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
        if (Neighbours.Registration)
            Neighbours.Registration->UsernameExists();
        break;
    case LobbyLine::MailExists:
        if (Neighbours.Registration)
            Neighbours.Registration->MailExists();
        break;
    case LobbyLine::Registered:
        if (Neighbours.Registration)
            Neighbours.Registration->Registered();
        break;
    case LobbyLine::News: Lobby.RichEdit1->SetNewsText(NewsText(line)); break;
    case LobbyLine::PlayerOnline:
        Lobby.PlayerOnline->setText(
            platform::toQString(withPlaceholder(LangText("ONPlayersOnline"), PlayersOnlineCount(line))));
        break;
    case LobbyLine::WhosOnline: ShowWhosOnline(line); break;
    case LobbyLine::Start: StartLine(line); break;
    case LobbyLine::Other:
        // The server is asked for its line again, but never twice in a row.
        if (LastSent != kRepeatLine)
            send(kRepeatLine);
        break;
    }
}

void TOnline::VersionCheck(const std::string& line)
{
    const int32_t serverVersion = GreetingVersion(line, 25); // raises when it does not convert
    if (!ServerIsNewer(serverVersion, GetVersionInt())) {
        Timer4.setEnabled(false);
        StatusLabel->setText("Login");
        LoginPanel->show();
        Lobby.Button11->setShown(true);
        if (!LoginPanel->Username->text().isEmpty())
            LoginPanel->Password->setFocus();
        else
            LoginPanel->Username->setFocus();
        send(kGetInfoLine);
        return;
    }
    Timer4.setEnabled(false);
    DisconnectClient();
    ClientTimer.setEnabled(false);
    const uint64_t token = ends_.current();
    const platform::BoxAnswer answer =
        platform::MessageBox(platform::BoxKind::Confirmation, LangText("ONUpdate") + "\r" + LangText("UpdatePrompt"),
                             platform::BoxButtons::YesNo);
    if (platform::applicationTerminated() || !ends_.still(token))
        return;
    if (answer == platform::BoxAnswer::Yes) {
        const std::string folder = session().ProgramFolder;
        platform::shell().startProgram(folder + kUpdaterProgram, folder); // its outcome is not looked at
        platform::terminateApplication();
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

void TOnline::LoginRefused(const std::string& text)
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
    Lobby.Button11->setEnabled(true);
    LoginPanel->Button13->setEnabled(true);
    LoginPanel->Button14->setEnabled(true);
}

void TOnline::LoginCorrect()
{
    loginAwaited_ = false;
    StatusLabel->hide();
    LoginPanel->hide();
    Lobby.Show();
    // The focus leaves the hidden fields for the next control, the news
    // (a hidden field would go on blinking its caret).
    if (LoginPanel->isAncestorOf(focusWidget()))
        Lobby.RichEdit1->setFocus();
    Lobby.Button11->setEnabled(true);
    // The name that logged in: the one OK sent, whatever the field holds by
    // now; the field's text when no log-in went out.
    const std::string name = loginNameSent_.empty() ? LoginPanel->UserNameText() : loginNameSent_;
    platform::registry().writeString(kRegistryKey, kLoginNameValue, name);
}

void TOnline::ShowWhosOnline(const std::string& line)
{
    if (!Neighbours.WhosOnline)
        return;
    Neighbours.WhosOnline->SetNames(WhosOnlineNames(line));
    Neighbours.WhosOnline->ShowList();
}

void TOnline::StartLine(const std::string& line)
{
    if (Match) {
        Match->Start(StartFields(line));
        return;
    }
    // No match can begin without the match part: the search ends, and the
    // server and the paired player hear at once that this side has left.
    Lobby.EndSearch();
    send(kQuitLine);
}

// ---- the ends -------------------------------------------------------------------

bool TOnline::BeginEnd(uint64_t& token)
{
    if (ending_)
        return false;
    ending_ = true;
    ends_.next();
    token = ends_.current();
    return true;
}

void TOnline::SetStatusPoints(int points)
{
    statusPoints_ = points;
    StatusLabel->setFont(platform::appFont(pixelsOfPoints(points)));
}

void TOnline::ShowEndText(const std::string& text, int points)
{
    if (points != 0)
        SetStatusPoints(points);
    look::setColors(StatusLabel, Red);
    StatusLabel->setText(platform::toQString(text));
}

void TOnline::FinishAfter(uint32_t ms, uint64_t token)
{
    platform::Delay(ms);
    if (platform::applicationTerminated() || !ends_.still(token))
        return;
    Tail();
}

void TOnline::Tail()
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
    if (currentOnlineWindow() == this)
        setCurrentOnlineWindow(nullptr);
    hide();
    if (Neighbours.Main)
        Neighbours.Main->ShowMainWindow();
    gate_.requestRelease();
}

void TOnline::ClientError(const platform::NetError& error)
{
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    if (ServiceClient && ServiceClient->Connected())
        ServiceClient->Disconnect();
    Timer4.setEnabled(false);
    Lobby.Button11->setShown(false);
    ShowEndText(ConnectErrorText(error), 0);
    FinishAfter(3000, token);
}

void TOnline::Timer4Timer()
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

void TOnline::LockedTimerTimer()
{
    LockedTimer.setEnabled(false);
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    DisconnectClient();
    ShowEndText(LangText("ServerLocked"), 20);
    FinishAfter(4000, token);
}

void TOnline::Timer3Timer()
{
    Timer3.setEnabled(false);
    uint64_t token = 0;
    if (!BeginEnd(token))
        return;
    DisconnectClient();
    ClientTimer.setEnabled(false);
    if (Match)
        Match->StopForConnectionLost();
    Lobby.Hide();
    StatusLabel->show();
    ShowEndText(LangText("ONConnTerminated"), 0);
    FinishAfter(4000, token);
}

// ---- log-in panel and lobby ------------------------------------------------------

void TOnline::Button13Click()
{
    const std::string name = LoginPanel->UserNameText();
    const std::string password = LoginPanel->PasswordText();
    if (name.empty() || password.empty()) {
        platform::MessageBox(platform::BoxKind::Warning, LangText("RegFieldEmpty"), platform::BoxButtons::Ok);
        return;
    }
    // ";" and "|" would cut the log-in line into other fields.
    if (HoldsLineSeparator(name)) {
        platform::MessageBox(platform::BoxKind::Error, LangText("UsernamePWInvalidChars"), platform::BoxButtons::Ok);
        return;
    }
    LoginName_ = name;
    // On a dropped link the click stops here, its buttons still enabled.
    send(LoginLine(name, password));
    loginNameSent_ = name;
    loginAwaited_ = true;
    Lobby.Button11->setEnabled(false);
    LoginPanel->Button13->setEnabled(false);
    LoginPanel->Button14->setEnabled(false);
}

void TOnline::Button14Click()
{
    if (!Neighbours.Registration)
        return;
    hide();
    Neighbours.Registration->ShowRegistration();
}

void TOnline::LevelButtonsClick(int level)
{
    if (level < 1 || level > OnlineLobby::Levels)
        return;
    Lobby.BeginSearch(level);
    send(SearchLine(level));
}

void TOnline::Button10Click()
{
    Lobby.EndSearch();
    send(kStopSearchLine);
}

void TOnline::Button15Click()
{
    send(kWhosOnlineLine);
}

void TOnline::Button12Click()
{
    if (!Neighbours.Mail)
        return;
    setEnabled(false);
    Neighbours.Mail->ShowMail();
}

void TOnline::Button11Click()
{
    DisconnectClient();
    Tail();
}

void TOnline::FormCloseQuery(bool& canClose)
{
    canClose = false;
    if (Match && Match->RefusesClose())
        return;
    if (platform::MessageBox(platform::BoxKind::Confirmation, LangText("QuitPrompt"), platform::BoxButtons::YesNo) !=
        platform::BoxAnswer::Yes)
        return;
    // No line is sent: the whole program ends.
    if (ServiceClient)
        ServiceClient->Disconnect();
    platform::terminateApplication();
}

// ---- what the registration and mail windows ask -----------------------------------

void TOnline::SendRegister(const std::string& userName, const std::string& password,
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

void TOnline::ShowOnlineWindow()
{
    Handle([this] { show(); });
}

void TOnline::EnableOnlineWindow()
{
    Handle([this] { setEnabled(true); });
}

// ---- window events -----------------------------------------------------------------

void TOnline::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && Match)
        Handle([this] { Match->FormShow(); });
}

void TOnline::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    Handle([&] { FormCloseQuery(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

TOnline* OpenOnlineWindow(const OnlineNeighbours& neighbours)
{
    auto online = std::make_unique<TOnline>(neighbours);
    if (!platform::guarded([&] { online->FormCreate(); })) {
        // Without its settings the window cannot come up: back to the main window.
        online.reset();
        if (neighbours.Main)
            neighbours.Main->ShowMainWindow();
        return nullptr;
    }
    TOnline* window = online.release();
    setCurrentOnlineWindow(window);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    return window;
}
