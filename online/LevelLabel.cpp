#include "online/LevelLabel.h"

#include "platform/Application.h"
#include "platform/Guard.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr QRgb kGreen = 0x008000;
constexpr QRgb kDisabledText = 0x808080;
} // namespace

LevelLabel::LevelLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, bool bold,
                       bool wordWrap)
    : QLabel(parent)
{
    setObjectName(name);
    setGeometry(bounds);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(wordWrap);
    setFont(platform::appFont(pixelHeight, bold));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    applyColor();
}

void LevelLabel::ButtonsMouseMove()
{
    setTextColor(Lime);
}

void LevelLabel::ButtonsMouseLeave()
{
    setTextColor(Black);
}

void LevelLabel::setTextColor(QRgb color)
{
    color_ = color;
    applyColor();
}

void LevelLabel::applyColor()
{
    const QColor color = QColor::fromRgb(isEnabled() ? color_ : kDisabledText);
    setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
}

void LevelLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    ButtonsMouseMove();
}

void LevelLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (color_ != Lime)
        ButtonsMouseMove();
}

void LevelLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    ButtonsMouseLeave();
}

void LevelLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) &&
        OnClick) {
        auto handler = OnClick; // the click may end the window that owns this label
        platform::guarded(handler);
    }
}

void LevelLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyColor();
}

LevelFrame::LevelFrame(QWidget* parent, const QString& name, const QRect& bounds) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(bounds);
}

void LevelFrame::setFill(QRgb fill)
{
    fill_ = fill;
    update();
}

void LevelFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kGreen));
    painter.fillRect(rect().adjusted(2, 2, -2, -2), QColor::fromRgb(fill_));
}
