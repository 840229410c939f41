/*
 * Sets up the LAN match window. It sizes and centres the window, builds MatchControls on its
 * NetworkMatch, routes clicks and keys to the match, lets the match hide or release the window,
 * and serves the opponent's-well window through mirror_. FormCreate sizes the well and loads the
 * switches during construction, and FormShow sets captions and the connecting text on each show
 * that the program triggers. Closing asks the match first; once it agrees, closing_ lets any later
 * close through without asking.
 */
#include "lan/NetworkGame.h"
#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "platform/core/Guard.h"
#include "platform/Keys.h"
#include "platform/core/Text1252.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TNetworkGame::TNetworkGame(MainWindowLink& mainWindow, LanEndpoint endpoint, RandomSource& random)
    : Match(mainWindow, endpoint, random)
{
    setObjectName("NetworkGame");
    look::setupWindow(this, "Brimfall Multiplayer", MatchLayout::ClientWidth, MatchLayout::ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    Controls_ = std::make_unique<MatchControls>(*this, Match);
    Controls_->OnMenuClick = [this] { Match.MenuButtonClick(); };
    Controls_->OnExitClick = [this] { ExitButtonClick(); };
    Controls_->OnStatusImageClick = [this](int image) { Match.StatusImageClick(image); };
    // Every key of the window goes to the match first and no further: the
    // window holds no control that takes keys, and a key the match uses
    // must never move anything else.
    keys_ = std::make_unique<platform::KeyPreview>(
        this, [this](int& key) { Match.KeyDown(key); }, [this](int& key) { Match.KeyUp(key); },
        [](int) { return true; }, [this](char c) { Match.KeyPress(c); });

    Match.HideWindow = [this] { hide(); };
    // deleteLater waits until control returns to the event loop, so the handler that asked for the
    // release can finish.
    Match.ReleaseWindow = [this] {
        hide();
        deleteLater();
    };
    mirror_.Serve(Match);

    // The window is centred on the primary screen's free area; with no screen, it keeps its
    // default place.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // A step that fails (an unreadable settings file) stops the rest of it;
    // the window still comes up.
    platform::guarded([this] { FormCreate(); });
}

TNetworkGame::~TNetworkGame()
{
    // Key forwarding stops at the start of destruction, before mirror_ and the other members go.
    keys_.reset();
}

void TNetworkGame::FormCreate()
{
    Match.Well.CellSize = MatchWell::CellSizeIn(MatchLayout::ClientWidth);
    // At the start, the cover fills the whole height of the opponent-height bar.
    Match.Screen.GegnerHeight = MatchWell::Rows * Match.Well.CellSize;
    Match.SpaceDropOn = true;
    // Syncing before reading the switches draws the defaults even if reading fails and stops the
    // rest.
    Controls_->Sync();
    Match.ApplySwitches(ReadMatchSwitches(session().UserDataFolder));
    Controls_->Sync();
}

void TNetworkGame::FormShow()
{
    Controls_->Captions();
    // While the match is ending, its end text is kept instead of the connecting text.
    if (!Match.Ending())
        Match.Screen.StatusText = LangText("NGConnecting");
    Controls_->Sync();
}

void TNetworkGame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the program triggers, not system ones such as restoring from minimised, refresh
    // captions and status.
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
    activateWindow();
    setFocus();
}

void TNetworkGame::ExitButtonClick()
{
    close();
}

void TNetworkGame::closeEvent(QCloseEvent* event)
{
    // A close that comes after the match agreed, for example from within FormClose, passes without
    // asking again.
    if (closing_) {
        event->accept();
        return;
    }
    // If the match refuses, the window stays open.
    if (!Match.FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    Match.FormClose();
}

TOpponentsField* TNetworkGame::OpponentsField() const
{
    return mirror_.Current();
}

void TNetworkGame::OpponentsFieldClosed()
{
    Match.OpponentsFieldClosed();
}
