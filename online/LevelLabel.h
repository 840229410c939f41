#pragma once
// A label of the online lobby's level choice ("Level 4" and its waiting
// count): transparent over its frame, black text that turns lime under the
// mouse and black again when it leaves, grey while disabled. A click on it
// chooses its level.
#include <QLabel>
#include <functional>

class LevelLabel : public QLabel {
public:
    static constexpr QRgb Black = 0x000000;
    static constexpr QRgb Lime = 0x00FF00;

    LevelLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, bool bold, bool wordWrap);

    std::function<void()> OnClick;
    QRgb textColor() const { return color_; }

    void ButtonsMouseMove();
    void ButtonsMouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTextColor(QRgb color);
    void applyColor();

    QRgb color_ = Black;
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
