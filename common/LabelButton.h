#pragma once
// The game's button: a transparent label with centred white text lying
// exactly over an image of the bitmap "Button" stretched to the same
// bounds. The text turns lime while the mouse moves over it and white when
// it leaves; a click on the label is the button's action.
#include <QLabel>
#include <functional>
#include <string>

class LabelButton : public QLabel {
public:
    static constexpr QRgb White = 0xFFFFFF;
    static constexpr QRgb Lime = 0x00FF00;

    // name: the label's name ("Button1"); imageName: the image's ("Image2").
    LabelButton(QWidget* parent, const QString& name, const QString& imageName, const QRect& bounds,
                int textPixelHeight);

    QLabel* image() const { return image_; }
    std::function<void()> OnClick;

    void setCaption(const std::string& text1252);
    // Loads the bitmap "Button" into the image (the windows do it when created).
    void loadBitmap();
    void setTextColor(QRgb color);
    QRgb textColor() const { return color_; }
    // Whether the mouse-over colours apply (a paused game takes them away
    // from its Pause button so that its red stays).
    void setHoverAttached(bool attached) { hoverAttached_ = attached; }
    bool hoverAttached() const { return hoverAttached_; }
    // Shows or hides the label together with its image.
    void setShown(bool shown);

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

    QLabel* image_;
    QRgb color_ = White;
    bool hoverAttached_ = true;
};
