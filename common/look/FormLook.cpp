/*
 * Builds the shared look from Qt palettes. setColors and setIndicatorColors set the palette roles,
 * and makeLabel and setupWindow join those colours with the application font. literal doubles each
 * "&" so that widgets which read shortcuts show the text as written.
 */
#include "common/look/FormLook.h"
#include "platform/Application.h"
#include "platform/WindowManagerHints.h"
#include "platform/core/Text1252.h"

namespace look {

void setColors(QWidget* widget, QRgb text, QRgb background, bool fields)
{
    QPalette p = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor::fromRgb(text));
    p.setColor(QPalette::Window, QColor::fromRgb(background));
    // Base and Button fill edit fields and buttons; without fields they keep the colours the
    // palette already held.
    if (fields)
        for (auto role : {QPalette::Base, QPalette::Button})
            p.setColor(role, QColor::fromRgb(background));
    widget->setPalette(p);
}

void setIndicatorColors(QWidget* widget)
{
    QPalette p = widget->palette();
    // WindowText is the caption, Base the box and Text the mark inside it.
    p.setColor(QPalette::WindowText, QColor::fromRgb(White));
    p.setColor(QPalette::Base, QColor::fromRgb(White));
    p.setColor(QPalette::Text, QColor::fromRgb(Black));
    // Disabled, it looks it: grey caption, grey box, grey mark.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgb(DisabledText));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor::fromRgb(DisabledBox));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(DisabledText));
    widget->setPalette(p);
}

QString literal(const std::string& text1252)
{
    // "Salt & Pepper" becomes "Salt && Pepper", which the widget draws as "Salt & Pepper" with no
    // underlined shortcut.
    return platform::toQString(text1252).replace('&', "&&");
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, QRgb color,
                  Qt::Alignment alignment, bool bold, bool italic)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    label->setFont(platform::appFont(pixelHeight, bold, italic));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    setColors(label, color);
    return label;
}

void setupWindow(QWidget* window, const QString& caption, int clientWidth, int clientHeight,
                 Qt::WindowFlags titleBarButtons)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | titleBarButtons);
    window->setWindowTitle(caption);
    // A fixed size sets the minimum and the maximum alike, so the window cannot be resized.
    window->setFixedSize(clientWidth, clientHeight);
    window->setFont(platform::appFont(11));
    setColors(window, White);
    // Without auto-fill, the black Window colour would not be painted behind the children.
    window->setAutoFillBackground(true);
    platform::askWindowManager(window);
}

} // namespace look
