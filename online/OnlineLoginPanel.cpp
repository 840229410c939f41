/*
 * Builds the online window's log-in panel: two labels, a user-name field, a masked password field
 * and two image buttons, hidden until its owner shows it. The OK button and Enter in either field
 * both end in OnOk, read at the moment of the click or key, so it may be set after construction.
 * The panel filters both fields' key presses itself: once a field holds MaxTyped characters, every
 * key that would type, Backspace included, is swallowed with a beep. UserNameText and PasswordText
 * give the fields' text converted to Windows-1252 strings.
 */
#include "online/OnlineLoginPanel.h"

#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text1252.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr QRgb kGray = 0x808080;

// A line edit at bounds with the app font and the look's colours; with NoContextMenu a right click
// offers no menu, so no paste reaches the field that way.
QLineEdit* field(QWidget* panel, const char* name, const QRect& bounds)
{
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    edit->setGeometry(bounds);
    edit->setFont(platform::appFont(16));
    look::setColors(edit, look::White, kGray, true);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

// A key that types a character into a field: printable ones, Enter,
// Backspace, Escape. Delete, the arrows and Tab type nothing.
bool typesCharacter(int key, const QString& text)
{
    // Keys with empty text (arrows, Shift, Home) and Delete or Tab count as typing nothing, so
    // they pass to the edit even when it is full: Delete still shortens a full field.
    if (text.isEmpty() || key == Qt::Key_Delete || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    return true;
}

} // namespace

OnlineLoginPanel::OnlineLoginPanel(QWidget* form) : QWidget(form)
{
    setObjectName("LoginPanel");
    setGeometry(56, 232, 305, 145);
    setFont(platform::appFont(16));
    look::setColors(this, look::White);
    setAutoFillBackground(true);

    Label6 = look::makeLabel(this, "Label6", {8, 8, 137, 25}, 16);
    Label7 = look::makeLabel(this, "Label7", {8, 40, 137, 25}, 16);
    Username = field(this, "Username", {152, 8, 145, 27});
    Password = field(this, "Password", {152, 40, 145, 27});
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet("lineedit-password-character: 8226;");
    Button13 = new LabelButton(this, "Button13", "Image7", {8, 80, 137, 49}, 24);
    Button13->setCaption("OK");
    Button13->OnClick = [this] {
        if (OnOk)
            OnOk();
    };
    Button14 = new LabelButton(this, "Button14", "Image8", {160, 80, 137, 49}, 21);
    // Both fields' key presses reach eventFilter before the edit sees them, so a swallowed key
    // never changes the text.
    Username->installEventFilter(this);
    Password->installEventFilter(this);
    hide();
}

std::string OnlineLoginPanel::UserNameText() const
{
    return platform::from1252QString(Username->text());
}

std::string OnlineLoginPanel::PasswordText() const
{
    return platform::from1252QString(Password->text());
}

bool OnlineLoginPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Username || watched == Password)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true here consumes the event; false lets the QLineEdit handle it as usual.
        return FieldKeyPress(static_cast<QLineEdit*>(watched), key->key(), key->text());
    }
    return QWidget::eventFilter(watched, event);
}

bool OnlineLoginPanel::FieldKeyPress(QLineEdit* field, int key, const QString& text)
{
    if (!typesCharacter(key, text))
        return false;
    bool swallowed = false;
    // Enter is swallowed whether or not OnOk is set, so the edit never sees it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        swallowed = true;
        if (OnOk) {
            auto ok = OnOk; // OK may end the window that owns this panel
            ok();
        }
    }
    // After an Enter too: a full field logs in and then beeps.
    if (field->text().size() >= MaxTyped) {
        // With 15 characters in the field, "a" or Backspace beeps and is swallowed; with 14, "a"
        // passes and makes 15. The count is QString's size of the text already there.
        platform::dialogs().beep();
        swallowed = true;
    }
    return swallowed;
}
