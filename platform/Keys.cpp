#include "platform/Keys.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

int virtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::Alt;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool isGameKey(int key)
{
    switch (key) {
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down:
    case vk::Space:
    case vk::Pause:
    case vk::P: return true;
    default: return false;
    }
}

KeyPreview::KeyPreview(QWidget* form, Handler keyDown, Handler keyUp, Keeps keeps, Typed typed)
    : form_(form), keyDown_(std::move(keyDown)), keyUp_(std::move(keyUp)), keeps_(std::move(keeps)),
      typed_(std::move(typed))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!form_ || !widget || widget->window() != form_)
        return false;
    // A key travels from the focus widget up through its parents; the form
    // sees it once, at its first stop.
    QWidget* focus = QApplication::focusWidget();
    bool firstStop = (focus && focus->window() == form_) ? widget == focus : widget == form_;
    if (!firstStop)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    bool press = event->type() == QEvent::KeyPress;
    if (!press && keyEvent->isAutoRepeat())
        return true;
    // A control hidden while it had the focus keeps it (when nothing else
    // can take it), but a hidden control gets no key.
    const bool hiddenControl = widget != form_ && !widget->isVisible();
    int key = virtualKey(keyEvent->key());
    const std::string typed = typed_ && press ? from1252QString(keyEvent->text()) : std::string();
    if (key == 0 && typed.empty())
        return hiddenControl;
    // Asked before the handler: a key that starts or ends the game is the
    // game's own all the same.
    const bool kept = keeps_ && keeps_(key);
    bool swallowed = false;
    if (key != 0) {
        Handler handler = press ? keyDown_ : keyUp_; // the handler may close the window
        if (handler)
            guarded([&] { handler(key); });
        swallowed = key == 0;
    }
    Typed typedHandler = typed_;
    for (char c : typed) {
        if (!form_)
            break;
        guarded([&] { typedHandler(c); });
    }
    return kept || hiddenControl || swallowed;
}

} // namespace platform
