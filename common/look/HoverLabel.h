#pragma once
// A transparent label that acts as a button: its text turns lime while the
// mouse moves over it and takes its leave colour when the mouse leaves or
// the label is hidden; a disabled one shows its text grey; a click on it is
// its action. The game's label buttons and the online lobby's level labels
// are such labels.
#include <QLabel>
#include <functional>

class HoverLabel : public QLabel {
public:
    static constexpr QRgb Lime = 0x00FF00;

    HoverLabel(QWidget* parent, const QString& name, const QRect& bounds, QRgb leaveColor);

    std::function<void()> OnClick;

    void setTextColor(QRgb color);
    QRgb textColor() const { return color_; }
    // Whether the mouse-over colours apply (a paused game takes them away
    // from its Pause button so that its red stays).
    void setHoverAttached(bool attached) { hoverAttached_ = attached; }
    bool hoverAttached() const { return hoverAttached_; }

    void ButtonsMouseMove();
    void ButtonsMouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyColor();

    QRgb leaveColor_;
    QRgb color_;
    bool hoverAttached_ = true;
};
