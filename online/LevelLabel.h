#pragma once
// A label of the online lobby's level choice ("Level 4" and its waiting
// count): transparent over its frame, black text that turns lime under the
// mouse and black again when it leaves, grey while disabled. A click on it
// chooses its level.
#include "common/look/HoverLabel.h"

#include <QWidget>

class LevelLabel : public HoverLabel {
public:
    static constexpr QRgb Black = 0x000000;

    LevelLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, bool bold, bool wordWrap);
};

// The frame behind a level's two labels: a green border two pixels wide
// around a white fill, red while that level is searched.
class LevelFrame : public QWidget {
public:
    static constexpr QRgb White = 0xFFFFFF;
    static constexpr QRgb Red = 0xFF0000;

    LevelFrame(QWidget* parent, const QString& name, const QRect& bounds);
    void setFill(QRgb fill);
    QRgb fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb fill_ = White;
};
