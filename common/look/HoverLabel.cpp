#include "common/look/HoverLabel.h"
#include "platform/core/Guard.h"

#include <QMouseEvent>

HoverLabel::HoverLabel(QWidget* parent, const QString& name, const QRect& bounds, QRgb leaveColor)
    : QLabel(parent), leaveColor_(leaveColor), color_(leaveColor)
{
    setObjectName(name);
    setGeometry(bounds);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    applyColor();
}

void HoverLabel::setTextColor(QRgb color)
{
    color_ = color;
    applyColor();
}

void HoverLabel::ButtonsMouseMove()
{
    setTextColor(Lime);
}

void HoverLabel::ButtonsMouseLeave()
{
    setTextColor(leaveColor_);
}

void HoverLabel::applyColor()
{
    // Its own style sheet, so that a window's style sheet cannot recolour it;
    // a disabled label shows its text dimmed.
    const QColor color = isEnabled() ? QColor::fromRgb(color_) : QColor(0x80, 0x80, 0x80);
    setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
}

void HoverLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (hoverAttached_)
        ButtonsMouseMove();
}

void HoverLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (hoverAttached_ && color_ != Lime)
        ButtonsMouseMove();
}

void HoverLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (hoverAttached_)
        ButtonsMouseLeave();
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) &&
        OnClick) {
        auto handler = OnClick; // the click may close the window that owns this label
        platform::guarded(handler);
    }
}

void HoverLabel::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Hidden, or with its window, the mouse has left it: no leave comes
    // for that, and it would show lime when shown again.
    if (hoverAttached_)
        ButtonsMouseLeave();
}

void HoverLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyColor();
}
