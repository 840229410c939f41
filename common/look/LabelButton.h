#pragma once
// The game's button: a transparent label with centred white text lying
// exactly over an image of the bitmap "Button" stretched to the same
// bounds. The text turns lime while the mouse moves over it and white when
// it leaves; a click on the label is the button's action.
#include "common/look/HoverLabel.h"

#include <string>

class LabelButton : public HoverLabel {
public:
    static constexpr QRgb White = 0xFFFFFF;

    // name: the label's name ("Button1"); imageName: the image's ("Image2").
    LabelButton(QWidget* parent, const QString& name, const QString& imageName, const QRect& bounds,
                int textPixelHeight);

    QLabel* image() const { return image_; }

    void setCaption(const std::string& text1252);
    // Loads the bitmap "Button" into the image (the windows do it when created).
    void loadBitmap();
    // Shows or hides the label together with its image.
    void setShown(bool shown);

private:
    QLabel* image_;
};
