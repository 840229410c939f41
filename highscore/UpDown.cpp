#include "highscore/UpDown.h"

#include "platform/core/Guard.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// One half of the control: a grey face with a black triangle. Drawn by hand,
// since the style's arrow buttons lose their arrows at eight pixels high.
class UpDown::ArrowButton : public QAbstractButton {
public:
    ArrowButton(QWidget* parent, bool up) : QAbstractButton(parent), up_(up)
    {
        setAutoRepeat(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect face = rect().adjusted(0, 0, -1, -1);
        painter.fillRect(rect(), isDown() ? QColor(0xA0, 0xA0, 0xA0) : QColor(0xD4, 0xD0, 0xC8));
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.drawRect(face);
        const double cx = width() / 2.0;
        const double half = std::max(2.0, std::min(width() / 4.0, height() / 2.0 - 1));
        const double top = (height() - half) / 2.0;
        QPainterPath arrow;
        if (up_) {
            arrow.moveTo(cx - half, top + half);
            arrow.lineTo(cx + half, top + half);
            arrow.lineTo(cx, top);
        } else {
            arrow.moveTo(cx - half, top);
            arrow.lineTo(cx + half, top);
            arrow.lineTo(cx, top + half);
        }
        arrow.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(arrow, isEnabled() ? Qt::black : Qt::gray);
    }

private:
    bool up_;
};

UpDown::UpDown(QWidget* parent, const QString& name, const QRect& bounds, int minimum, int maximum)
    : QWidget(parent), up_(new ArrowButton(this, true)), down_(new ArrowButton(this, false)),
      minimum_(minimum), maximum_(maximum), position_(minimum)
{
    setObjectName(name);
    setGeometry(bounds);
    const int upHeight = bounds.height() / 2;
    up_->setGeometry(0, 0, bounds.width(), upHeight);
    down_->setGeometry(0, upHeight, bounds.width(), bounds.height() - upHeight);
    QObject::connect(up_, &QAbstractButton::clicked, this, [this] { step(+1); });
    QObject::connect(down_, &QAbstractButton::clicked, this, [this] { step(-1); });
}

void UpDown::setPosition(int position)
{
    position_ = std::clamp(position, minimum_, maximum_);
}

void UpDown::step(int delta)
{
    const int newValue = position_ + delta;
    bool allowed = true;
    // An error in the handler is shown in the error box; the change still
    // counts as allowed, since the handler may have taken the value already.
    if (OnChangingEx)
        platform::guarded([&] { allowed = OnChangingEx(newValue); });
    if (allowed && newValue >= minimum_ && newValue <= maximum_)
        position_ = newValue;
}
