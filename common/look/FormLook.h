#pragma once
// The look every window of the game shares: black windows of a fixed size
// with white Tahoma text, and plain-text labels.
#include <QLabel>
#include <QRgb>
#include <QString>
#include <string>

namespace look {

constexpr QRgb Black = 0x000000;
constexpr QRgb White = 0xFFFFFF;
// A disabled control's caption, and its box.
constexpr QRgb DisabledText = 0x808080;
constexpr QRgb DisabledBox = 0xC0C0C0;

// Text colour of every text role; background of the window, and with
// fields also of edit fields and buttons.
void setColors(QWidget* widget, QRgb text, QRgb background = Black, bool fields = false);

// A label whose text is never read as markup (texts come from files,
// peers and servers).
QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& bounds, int pixelHeight, QRgb color = White,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop, bool bold = false, bool italic = false);

// Check boxes and radio buttons: white caption beside a white box with a
// dark mark, as on the system's own controls; grey all over when disabled.
void setIndicatorColors(QWidget* widget);

// A language text for a widget that reads "&" as a shortcut mark (check
// boxes, radio buttons, group boxes): shown as it is.
QString literal(const std::string& text1252);

// A top-level window with a single fixed border: the given title-bar
// buttons (which the window manager is asked to keep to), black, white
// 11-pixel Tahoma.
void setupWindow(QWidget* window, const QString& caption, int clientWidth, int clientHeight,
                 Qt::WindowFlags titleBarButtons);

} // namespace look
