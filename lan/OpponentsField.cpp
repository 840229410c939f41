/*
 * Builds the opponent's-well mirror window and handles its life. The constructor sets up a
 * fixed-size, translucent tool window and links the cell model to the view, so each change of
 * Cells resyncs the images and repaints. A close by the user goes from closeEvent to FormClose,
 * which tells the owner and then calls Release. Release hides the window and defers its deletion,
 * and the released_ flag keeps either path from running twice. When the window becomes active, it
 * hands activation back to the owner's window.
 */
#include "lan/OpponentsField.h"
#include "common/look/FormLook.h"
#include "common/game/Session.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TOpponentsField::TOpponentsField(OpponentsFieldOwner& owner, bool isOnline)
    : IsOnline(isOnline), owner_(owner), images_(*this)
{
    setObjectName("OpponentsField");
    look::setupWindow(this, "Opponent's Field", ClientWidth, ClientHeight, Qt::WindowCloseButtonHint);
    setWindowFlag(Qt::Tool);
    setWindowOpacity(220.0 / 255.0);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(platform::toQString(LangText("OpponentsField")));
    // The cell size is the client width split evenly over WellEngine::Columns; integer division
    // drops any remainder.
    Cells.CellSize = ClientWidth / WellEngine::Columns;
    Cells.OnChanged = [this] {
        images_.SyncCells(Cells.Cells, Cells.CellSize);
        update();
    };
}

TOpponentsField::~TOpponentsField()
{
    // Cleared so that a late change of Cells cannot call into a window that is being destroyed.
    Cells.OnChanged = nullptr;
}

void TOpponentsField::PlaceBeside(QWidget& ownerWindow)
{
    const QRect owner = ownerWindow.frameGeometry();
    // The width of the frame's decorations, which is known only once the window system has framed
    // the window.
    const int frameExtra = frameGeometry().width() - width();
    const int width = ClientWidth + frameExtra;
    int left = owner.left() + owner.width() + 50;
    const QScreen* screen = ownerWindow.screen() ? ownerWindow.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : left + width;
    // Example: screen 1920 wide, owner's right edge at 1700, width 310. Then left is 1750 and 1750
    // + 310 overflows, so left becomes 1920 - 310 - 50 = 1560, and the owner moves to 1560 -
    // owner.width() - 50.
    if (left + width > screenWidth) {
        left = screenWidth - width - 50;
        ownerWindow.move(left - owner.width() - 50, owner.top());
    }
    move(left, owner.top());
}

void TOpponentsField::Release()
{
    if (released_)
        return;
    released_ = true;
    Cells.OnChanged = nullptr;
    hide();
    // deleteLater lets the event being handled finish before the object goes.
    deleteLater();
}

void TOpponentsField::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Once released, a further close does not tell the owner again.
    if (!released_)
        FormClose();
}

void TOpponentsField::FormClose()
{
    // Whatever fails here, the window still goes.
    platform::guarded([this] { owner_.OpponentsFieldClosed(); });
    Release();
}

void TOpponentsField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !released_)
        FormActivate();
}

void TOpponentsField::FormActivate()
{
    QWidget* owner = owner_.OwnerWindow();
    if (owner && owner->isVisible()) {
        owner->activateWindow();
    }
}
