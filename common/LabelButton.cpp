#include "common/LabelButton.h"
#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/Resources.h"
#include "platform/Text1252.h"

#include <QMouseEvent>

LabelButton::LabelButton(QWidget* parent, const QString& name, const QString& imageName, const QRect& bounds,
                         int textPixelHeight)
    : QLabel(parent), image_(new QLabel(parent))
{
    image_->setObjectName(imageName);
    image_->setGeometry(bounds);
    image_->setScaledContents(true);
    setObjectName(name);
    setGeometry(bounds);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setFont(platform::appFont(textPixelHeight));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    image_->stackUnder(this);
    applyColor();
}

void LabelButton::setCaption(const std::string& text1252)
{
    setText(platform::toQString(text1252));
}

void LabelButton::loadBitmap()
{
    image_->setPixmap(platform::bitmapResource("Button"));
}

void LabelButton::setTextColor(QRgb color)
{
    color_ = color;
    applyColor();
}

void LabelButton::setShown(bool shown)
{
    image_->setVisible(shown);
    setVisible(shown);
}

void LabelButton::ButtonsMouseMove()
{
    setTextColor(Lime);
}

void LabelButton::ButtonsMouseLeave()
{
    setTextColor(White);
}

void LabelButton::applyColor()
{
    // Its own style sheet, so that a window's style sheet cannot recolour it;
    // a disabled button shows its text dimmed.
    const QColor color = isEnabled() ? QColor::fromRgb(color_) : QColor(0x80, 0x80, 0x80);
    setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
}

void LabelButton::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (hoverAttached_)
        ButtonsMouseMove();
}

void LabelButton::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (hoverAttached_ && color_ != Lime)
        ButtonsMouseMove();
}

void LabelButton::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (hoverAttached_)
        ButtonsMouseLeave();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) &&
        OnClick) {
        auto handler = OnClick; // the click may close the window that owns this button
        platform::guarded(handler);
    }
}

void LabelButton::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Hidden, or with its window, the mouse has left it: no leave comes
    // for that, and it would show lime when shown again.
    if (hoverAttached_)
        ButtonsMouseLeave();
}

void LabelButton::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyColor();
}
