/*
 * Paints a group box by hand. The frame's top line runs at half the font height, and the caption
 * is drawn on a patch of window colour that hides the line beneath it.
 */
#include "common/look/GroupFrame.h"

#include <QPainter>

GroupFrame::GroupFrame(QWidget* parent) : QGroupBox(parent) {}

int GroupFrame::frameTop() const
{
    // A font 14 pixels high puts the line at 7.
    return fontMetrics().height() / 2;
}

void GroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = frameTop();
    painter.setPen(QColor::fromRgb(FrameColor));
    painter.drawRect(QRect(0, top, width() - 1, height() - 1 - top));

    const QString caption = title();
    if (caption.isEmpty())
        return;
    // The caption sits on the line, with a little room either side of it.
    const QFontMetrics metrics = fontMetrics();
    // The width is measured with "&&" counted as one "&", as the mnemonic drawing shows it, plus 4
    // pixels of room.
    QRect captionRect(CaptionLeft, 0, metrics.horizontalAdvance(QString(caption).replace("&&", "&")) + 4,
                      metrics.height());
    captionRect = captionRect.intersected(rect());
    painter.fillRect(captionRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
}
