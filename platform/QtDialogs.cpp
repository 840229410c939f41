/*
 * Qt versions of the game's message box, input box, error box and beep. Texts arrive in
 * Windows-1252 and are converted to QString, with line breaks made uniform. An empty caption falls
 * back to the application title. Every box is modal, parented to the active window, and shows
 * plain text only.
 */
#include "platform/QtDialogs.h"
#include "platform/Application.h"
#include "platform/core/Text1252.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace platform {
namespace {

QString boxText(const std::string& text1252)
{
    QString text = toQString(text1252);
    // "\r\n" is replaced first so that it becomes one "\n"; replacing lone '\r' first would give
    // two line breaks.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

QString boxCaption(const std::string& caption)
{
    return toQString(caption.empty() ? applicationTitle() : caption);
}

QMessageBox::Icon iconOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Confirmation: return QMessageBox::Question;
    // A plain box gets no icon.
    case BoxKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

BoxAnswer QtDialogs::messageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                                const std::string& caption)
{
    QMessageBox box(iconOf(kind), boxCaption(caption), boxText(text),
                    buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    int result = box.exec();
    // With Ok only, the exec result is ignored. With YesNo, anything but Yes, including closing
    // the box, counts as No.
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return result == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

std::string QtDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                const std::string& defaultValue)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(boxCaption(caption));
    box.setLabelText(boxText(prompt));
    // The prompt may hold a name from a file: never read it as markup.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box.setTextValue(toQString(defaultValue));
    box.setInputMode(QInputDialog::TextInput);
    // Cancel or closing the box gives back defaultValue, not an empty text.
    if (box.exec() != QDialog::Accepted)
        return defaultValue;
    return from1252QString(box.textValue());
}

void QtDialogs::errorBox(const std::string& message)
{
    messageBox(BoxKind::Error, message, BoxButtons::Ok, {});
}

void QtDialogs::beep()
{
    QApplication::beep();
}

} // namespace platform
