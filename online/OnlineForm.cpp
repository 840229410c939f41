/*
 * Builds the online window around its OnlineSession. The constructor lays out the status label,
 * the log-in panel and the lobby, and wires their clicks, the session's callbacks and a key
 * preview, with the handlers run through Handle. FormCreate then reads the settings and makes the
 * match, its view and the client. OpenOnlineWindow drives these two steps and falls back to the
 * main window when FormCreate throws. From then on the session changes its Screen and calls
 * OnChanged, and Draw puts on the controls only what differs from what they show or from drawn_.
 */
#include "online/OnlineForm.h"

#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "lan/match/MatchWell.h"
#include "online/LevelLabel.h"
#include "online/NewsBox.h"
#include "online/session/OnlineMatch.h"
#include "online/OnlineMatchView.h"
#include "online/WhosOnlineForm.h"
#include "platform/Application.h"
#include "platform/core/Guard.h"
#include "platform/Keys.h"
#include "platform/core/Registry.h"
#include "platform/Resources.h"
#include "platform/core/Text1252.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>

namespace {

// Font sizes are given in points on a 96-dpi screen.
int pixelsOfPoints(int points)
{
    // The formula rounds to the nearest pixel. For 9 points, (864 + 36) / 72 gives 12; for 10
    // points (13.33 pixels), 996 / 72 gives 13.
    return (points * 96 + 36) / 72;
}

// StatusLabel's rows, and its left edge when it lies under the match panels.
constexpr int StatusTop = 168;
constexpr int StatusHeight = 225;
constexpr int StatusLeft = 40;

} // namespace

TOnline::TOnline(const OnlineNeighbours& neighbours)
    : Session(neighbours.Main, neighbours.Registration), Lobby(this), Neighbours(neighbours)
{
    setObjectName("Online");
    look::setupWindow(this, "Brimfall Online", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    StatusLabel = look::makeLabel(this, "StatusLabel", {8, StatusTop, 401, StatusHeight},
                                  pixelsOfPoints(OnlineScreen::LayoutPoints), OnlineScreen::White,
                                  Qt::AlignHCenter | Qt::AlignTop);
    StatusLabel->setWordWrap(true);
    // Like a label drawn on the window: the controls under it take the clicks.
    StatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // drawn_ is seeded with the label's starting font size and colour, so Draw's first pass does
    // not set them again.
    drawn_.statusPoints = OnlineScreen::LayoutPoints;
    drawn_.statusColor = OnlineScreen::White;
    LoginPanel = new OnlineLoginPanel(this);

    // Each handler is wrapped in Handle, so the session's gate decides whether it runs at all.
    LoginPanel->OnOk = [this] { Handle([this] { Button13Click(); }); };
    LoginPanel->Button14->OnClick = [this] { Handle([this] { Button14Click(); }); };
    Lobby.OnLevelClick = [this](int level) { Handle([this, level] { Session.LevelButtonsClick(level); }); };
    Lobby.Button10->OnClick = [this] { Handle([this] { Session.Button10Click(); }); };
    Lobby.Button11->OnClick = [this] { Handle([this] { Session.Button11Click(); }); };
    Lobby.Button12->OnClick = [this] { Handle([this] { Button12Click(); }); };
    Lobby.Button15->OnClick = [this] { Handle([this] { Session.Button15Click(); }); };

    // Session changes reach the controls through this callback, which redraws the whole screen.
    Session.OnChanged = [this] { Draw(); };
    // The link is withdrawn first, so the registration and mail windows stop reaching this window,
    // and then the window hides. Freeing waits for ReleaseWindow, whose deleteLater lets the
    // running handler return first.
    Session.WindowGoes = [this] {
        WithdrawLink();
        hide();
    };
    Session.ReleaseWindow = [this] { deleteLater(); };
    Session.MoveFocus = [this](OnlineFocus focus) { MoveFocus(focus); };
    Session.BringToFront = [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    };
    Session.TypedUserName = [this] { return LoginPanel->UserNameText(); };
    Session.ShowWhosOnline = [this](const std::vector<std::string>& names) {
        // Without a who's-online window, the names are dropped.
        if (!Neighbours.WhosOnline)
            return;
        Neighbours.WhosOnline->SetNames(names);
        Neighbours.WhosOnline->ShowList();
    };

    // While a match shows, the window sees every key before its controls
    // and keeps it: none of them moves anything but the match. In the lobby
    // and on the log-in panel a control that has the focus takes its keys.
    keys_ = std::make_unique<platform::KeyPreview>(
        this,
        [this](int& key) {
            // Session.Match is tested on every key because it exists only from FormCreate until
            // the destructor resets it.
            if (Session.Match && HasKeys())
                Handle([&] { Session.Match->FormKeyDown(key); });
        },
        [this](int& key) {
            if (Session.Match && HasKeys())
                Handle([&] { Session.Match->FormKeyUp(key); });
        },
        [this](int) { return MatchShown(); },
        [this](char c) {
            if (Session.Match && HasKeys())
                Handle([&] { Session.Match->FormKeyPress(c); });
        });
}

TOnline::~TOnline()
{
    // The teardown order matters. keys_ goes first, so no key callback can reach a match that is
    // being torn down. The view goes before the match it draws, and OnChanged is cleared so that
    // nothing redraws the controls of a window that is being destroyed.
    keys_.reset();
    MatchView.reset();
    Session.Match.reset();
    Session.OnChanged = nullptr;
    WithdrawLink();
}

void TOnline::HandLink()
{
    if (Neighbours.Registration)
        Neighbours.Registration->HandOnlineWindow(this);
    if (Neighbours.Mail)
        Neighbours.Mail->HandOnlineWindow(this);
}

void TOnline::WithdrawLink()
{
    if (Neighbours.Registration)
        Neighbours.Registration->WithdrawOnlineWindow(this);
    if (Neighbours.Mail)
        Neighbours.Mail->WithdrawOnlineWindow(this);
}

bool TOnline::MatchShown() const
{
    return Session.Match && Session.Match->PanelShown();
}

bool TOnline::HasKeys() const
{
    if (MatchShown())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    // Outside a match, the window takes the key when no widget has the focus, when the window
    // itself has it, when the focus lies in another window, or when the focused widget is hidden.
    // A visible control of this window keeps its keys.
    return !focus || focus == this || focus->window() != this || !focus->isVisible();
}

void TOnline::FormCreate()
{
    Session.CellSize = MatchWell::CellSizeIn(ClientWidth);
    const QPixmap buttonBitmap = platform::bitmapResource("Button");
    // Image2 to Image9 get the button bitmap where they exist; a missing one is skipped.
    for (int n = 2; n <= 9; ++n)
        if (auto* image = findChild<QLabel*>(QString("Image%1").arg(n)))
            image->setPixmap(buttonBitmap);

    Session.ReadSwitches();
    // The view is built on the match while the match is still a local pointer. After the move,
    // Session.Match alone owns it.
    auto match = std::make_unique<OnlineMatch>(Session);
    MatchView = std::make_unique<OnlineMatchView>(*this, *match);
    Session.Match = std::move(match);

    Lobby.Button10->setCaption(LangText("Cancel"));
    Lobby.Button11->setCaption(LangText("ONDisconnect"));
    Lobby.Button12->setCaption(LangText("ONSendMail"));
    LoginPanel->Button14->setCaption(LangText("Register"));
    Lobby.Button15->setCaption(LangText("ONWho"));
    Lobby.Label5->setText(platform::toQString(LangText("ONSelectLevel") + ":"));
    LoginPanel->Label6->setText(platform::toQString(LangText("Username") + ":"));
    LoginPanel->Label7->setText(platform::toQString(LangText("Password") + ":"));

    platform::Registry& registry = platform::registry();
    // The last log-in name is filled in only when it was saved; otherwise the field stays empty.
    if (registry.valueExists(OnlineSession::RegistryKey, OnlineSession::LoginNameValue))
        LoginPanel->Username->setText(
            platform::toQString(registry.readString(OnlineSession::RegistryKey, OnlineSession::LoginNameValue)));

    Lobby.RichEdit1->EnableLinkDetection();

    Session.MakeClient();
}

// ---- drawing -------------------------------------------------------------------

void TOnline::Draw()
{
    const OnlineScreen& s = Session.Screen;

    // The label has three places. The default, 8 to 409, applies for any StatusAt other than
    // Normal and OverWell. Normal runs from x 40 to the right edge. OverWell starts after the bar
    // and is Columns cells wide.
    QRect place(8, StatusTop, 401, StatusHeight);
    if (s.StatusAt == OnlineScreen::Place::Normal)
        place = QRect(StatusLeft, StatusTop, ClientWidth - StatusLeft, StatusHeight);
    else if (s.StatusAt == OnlineScreen::Place::OverWell)
        place = QRect(MatchLayout::BarWidth, StatusTop, MatchWell::Columns * Session.CellSize, StatusHeight);
    if (StatusLabel->geometry() != place)
        StatusLabel->setGeometry(place);
    // The font, colour, raise and news are compared with drawn_, what Draw last set, rather than
    // read back from the control.
    if (s.StatusPoints != drawn_.statusPoints) {
        drawn_.statusPoints = s.StatusPoints;
        StatusLabel->setFont(platform::appFont(pixelsOfPoints(s.StatusPoints)));
    }
    if (s.StatusColor != drawn_.statusColor) {
        drawn_.statusColor = s.StatusColor;
        look::setColors(StatusLabel, s.StatusColor);
    }
    const QString status = platform::toQString(s.StatusText);
    if (StatusLabel->text() != status)
        StatusLabel->setText(status);
    // isHidden() equals the wanted visibility only when the two disagree: hidden while the label
    // should show, or shown while it should not.
    if (StatusLabel->isHidden() == s.StatusVisible)
        StatusLabel->setVisible(s.StatusVisible);
    // Any change of this value raises the label once above the controls; the same value does not
    // raise it again.
    if (s.StatusRaised != drawn_.statusRaised) {
        drawn_.statusRaised = s.StatusRaised;
        StatusLabel->raise();
    }

    if (LoginPanel->isHidden() == s.LoginPanelShown)
        LoginPanel->setVisible(s.LoginPanelShown);
    for (LabelButton* button : {LoginPanel->Button13, LoginPanel->Button14})
        if (button->isEnabled() != s.LoginButtonsEnabled)
            button->setEnabled(s.LoginButtonsEnabled);

    if (s.LobbyShown != drawn_.lobbyShown) {
        drawn_.lobbyShown = s.LobbyShown;
        // Show also hides Cancel, and the CancelShown check just below sets it back from the
        // screen in the same pass.
        s.LobbyShown ? Lobby.Show() : Lobby.Hide();
    }
    if (Lobby.Button10->isHidden() == s.CancelShown)
        Lobby.Button10->setShown(s.CancelShown);
    if (Lobby.Button11->isHidden() == s.DisconnectShown)
        Lobby.Button11->setShown(s.DisconnectShown);
    if (Lobby.Button11->isEnabled() != s.DisconnectEnabled)
        Lobby.Button11->setEnabled(s.DisconnectEnabled);
    Lobby.ShowSearch(s.LevelSearched, s.LevelLabelsEnabled);
    // The loop is bounded by s.Waiting's size, but it indexes the lobby's array of 9, so s.Waiting
    // must hold no more than 9 entries.
    for (size_t i = 0; i < s.Waiting.size(); ++i) {
        const QString waiting = platform::toQString(s.Waiting[i]);
        if (Lobby.Waiting[i]->text() != waiting)
            Lobby.Waiting[i]->setText(waiting);
    }
    const QString players = platform::toQString(s.PlayerOnline);
    if (Lobby.PlayerOnline->text() != players)
        Lobby.PlayerOnline->setText(players);
    // The news is replaced only when NewsSet changes. Redraws with the same news leave the box,
    // with its scroll position and selection, as it is.
    if (s.NewsSet != drawn_.newsSet) {
        drawn_.newsSet = s.NewsSet;
        Lobby.RichEdit1->SetNewsText(s.News);
    }
}

void TOnline::MoveFocus(OnlineFocus focus)
{
    switch (focus) {
    case OnlineFocus::Username: LoginPanel->Username->setFocus(); break;
    case OnlineFocus::Password: LoginPanel->Password->setFocus(); break;
    case OnlineFocus::LobbyFromLoginPanel:
        // The news takes the focus only when the focus lies inside the log-in panel; focus
        // anywhere else stays where it is.
        if (LoginPanel->isAncestorOf(focusWidget()))
            Lobby.RichEdit1->setFocus();
        break;
    case OnlineFocus::Window: setFocus(); break;
    }
}

// ---- input ------------------------------------------------------------------------

void TOnline::Button13Click()
{
    Session.LogIn(LoginPanel->UserNameText(), LoginPanel->PasswordText());
}

void TOnline::Button14Click()
{
    if (!Neighbours.Registration)
        return;
    // The online window hides while the registration window shows; ShowOnlineWindow, part of the
    // link, shows it again.
    hide();
    Neighbours.Registration->ShowRegistration();
}

void TOnline::Button12Click()
{
    if (!Neighbours.Mail)
        return;
    // The window stays disabled until the mail window calls EnableOnlineWindow.
    setEnabled(false);
    Neighbours.Mail->ShowMail();
}

// ---- what the registration and mail windows ask -----------------------------------

void TOnline::SendRegister(const std::string& userName, const std::string& password,
                           const std::string& mailLowerCase, const std::string& mailReply)
{
    Session.SendRegister(userName, password, mailLowerCase, mailReply);
}

void TOnline::ShowOnlineWindow()
{
    // These are called from other windows, so they go through Handle like the window's own
    // handlers.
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
    if (!event->spontaneous() && Session.Match)
        Handle([this] { Session.Match->FormShow(); });
}

void TOnline::closeEvent(QCloseEvent* event)
{
    // canClose starts false, so if FormCloseQuery does not run, the close is refused.
    bool canClose = false;
    Handle([&] { Session.FormCloseQuery(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

TOnline* OpenOnlineWindow(const OnlineNeighbours& neighbours)
{
    auto online = std::make_unique<TOnline>(neighbours);
    // guarded returns false when FormCreate throws. The half-made window is then freed before the
    // main window is shown, and it never reaches HandLink.
    if (!platform::guarded([&] { online->FormCreate(); })) {
        // Without its settings the window cannot come up: back to the main window.
        online.reset();
        if (neighbours.Main)
            neighbours.Main->ShowMainWindow();
        return nullptr;
    }
    // From here the window owns itself, and the session's ReleaseWindow frees it with deleteLater.
    TOnline* window = online.release();
    window->HandLink();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    window->show();
    return window;
}
