#pragma once
// A group box drawn as desktop toolkits draw one: a light frame whose top
// line runs through the middle of the caption, the caption on the line.
// The controls lie inside at their own places, clear of the caption.
#include <QGroupBox>

class GroupFrame : public QGroupBox {
public:
    static constexpr QRgb FrameColor = 0xA0A0A0;
    static constexpr int CaptionLeft = 8;

    explicit GroupFrame(QWidget* parent);
    // The height at which the frame's top line runs.
    int frameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
