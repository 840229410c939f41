/*
 * Builds the game's button from two sibling widgets of one parent: an image label at the same
 * bounds under a hover label that carries the centred text, so setShown must keep both in step.
 */
#include "common/look/LabelButton.h"
#include "platform/Application.h"
#include "platform/Resources.h"
#include "platform/core/Text1252.h"

LabelButton::LabelButton(QWidget* parent, const QString& name, const QString& imageName, const QRect& bounds,
                         int textPixelHeight)
    : HoverLabel(parent, name, bounds, White), image_(new QLabel(parent))
{
    image_->setObjectName(imageName);
    image_->setGeometry(bounds);
    image_->setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setFont(platform::appFont(textPixelHeight));
    // The image sits just below this label among the parent's children, so the transparent text
    // draws over it.
    image_->stackUnder(this);
}

void LabelButton::setCaption(const std::string& text1252)
{
    setText(platform::toQString(text1252));
}

void LabelButton::loadBitmap()
{
    image_->setPixmap(platform::bitmapResource("Button"));
}

void LabelButton::setShown(bool shown)
{
    image_->setVisible(shown);
    setVisible(shown);
}
