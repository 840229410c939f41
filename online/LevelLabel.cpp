/*
 * Builds the lobby's level labels and paints the frames behind them.
 */
#include "online/LevelLabel.h"

#include "platform/Application.h"

#include <QPainter>

namespace {
constexpr QRgb kGreen = 0x008000;
} // namespace

// The label starts black, centred across and aligned to the top.
LevelLabel::LevelLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, bool bold,
                       bool wordWrap)
    : HoverLabel(parent, name, bounds, Black)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(wordWrap);
    setFont(platform::appFont(pixelHeight, bold));
}

LevelFrame::LevelFrame(QWidget* parent, const QString& name, const QRect& bounds) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(bounds);
}

// update() schedules a repaint with the new fill.
void LevelFrame::setFill(QRgb fill)
{
    fill_ = fill;
    update();
}

// The fill is inset 2 pixels on each side, leaving the border: a 100×40 frame gets a 96×36 fill at
// (2,2).
void LevelFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kGreen));
    painter.fillRect(rect().adjusted(2, 2, -2, -2), QColor::fromRgb(fill_));
}
