/*
 * The registration window: edits for name, password, confirmation and mail, plus Register and
 * Cancel. Register checks the fields locally, refuses characters outside Windows-1252, posts the
 * mail to the web host for a hash, then sends the registration through the online window. While
 * waiting, the buttons and the close box are off until an answer or AnswerTimer. The online
 * window's answers arrive as UsernameExists, MailExists or Registered, each counted off
 * awaitedAnswers_ by takeAnswer. closes_ moves on with every close, so a post that returns after a
 * close does nothing more.
 */
#include "online/Registration.h"

#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "online/lines/FormText.h"
#include "online/PostForm.h"
#include "online/RegistrationCheck.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text1252.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

namespace {

constexpr QRgb Gray = 0x808080;
// The full title-bar buttons; setBorderIcons drops to minimize only while a registration waits.
constexpr Qt::WindowFlags kSystemMenu =
    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

std::string textOf(const QLineEdit* edit)
{
    return platform::from1252QString(edit->text());
}

// Whether every character of the edit has a place in Windows-1252: any
// other would reach the server as "?", and the account would not be the
// name, password or address the user typed.
bool heldByCodePage(const QLineEdit* edit)
{
    return platform::toQString(textOf(edit)) == edit->text();
}

void errorBox(const std::string& text)
{
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
}

// The character a key press types into an edit, 0 when it types none
// (arrows, Delete, shortcuts with Ctrl).
char typedCharacter(const QKeyEvent& key)
{
    // Enter and Backspace become 13 and 8, so EditKeyPress treats them as typed: Enter runs
    // Register, and Backspace counts against the length limit.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return 13;
    if (key.key() == Qt::Key_Backspace)
        return 8;
    const QString text = key.text();
    // Control characters (as Ctrl shortcuts produce) and DEL type nothing; only the first
    // character of the text is used.
    if (text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F)
        return 0;
    return platform::from1252QString(text.left(1))[0];
}

} // namespace

TRegistration::TRegistration()
{
    setObjectName("Registration");
    look::setupWindow(this, "Brimfall Online Registration", ClientWidth, ClientHeight, kSystemMenu);
    setFont(platform::appFont(16));

    Label1 = look::makeLabel(this, "Label1", {0, 4, ClientWidth, 41}, 32, look::White, Qt::AlignHCenter | Qt::AlignTop);
    Label2 = look::makeLabel(this, "Label2", {8, 56, 161, 25}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit1 = makeEdit("Edit1", 56, false);
    Label3 = look::makeLabel(this, "Label3", {8, 88, 161, 25}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit2 = makeEdit("Edit2", 88, true);
    Label4 = look::makeLabel(this, "Label4", {8, 120, 161, 25}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit3 = makeEdit("Edit3", 120, true);
    Label5 = look::makeLabel(this, "Label5", {8, 152, 161, 25}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit4 = makeEdit("Edit4", 152, false);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);

    Button1 = new LabelButton(this, "Button1", "Image1", {16, 192, 153, 49}, 21);
    Button1->OnClick = [this] { Button1Click(); };
    Button2 = new LabelButton(this, "Button2", "Image2", {192, 192, 153, 49}, 21);
    Button2->OnClick = [this] { Button2Click(); };

    // Timer and creation handlers run through platform::guarded, as do the show, close and key
    // handlers below.
    AnswerTimer.OnTimer = [this] { platform::guarded([this] { AnswerTimerTimer(); }); };

    platform::guarded([this] { FormCreate(); });
}

TRegistration::~TRegistration() = default;

QLineEdit* TRegistration::makeEdit(const char* name, int top, bool masked)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(176, top, 177, 25);
    edit->setFont(platform::appFont(16));
    edit->setFrame(false);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    look::setColors(edit, look::White, Gray, true);
    edit->installEventFilter(this);
    return edit;
}

void TRegistration::FormCreate()
{
    Button1->loadBitmap();
    Button2->loadBitmap();
}

void TRegistration::FormShow()
{
    Label1->setText(platform::toQString(LangText("Register")));
    Label2->setText(platform::toQString(LangText("Username") + ":"));
    Label3->setText(platform::toQString(LangText("Password") + ":"));
    Label4->setText(platform::toQString(LangText("PasswordConfirm") + ":"));
    Label5->setText(platform::toQString(LangText("EMailAdress") + ":"));
    Button1->setCaption(LangText("Register"));
    Button2->setCaption(LangText("Cancel"));
}

void TRegistration::ShowRegistration()
{
    // Raised when already visible, shown and activated either way.
    if (isVisible())
        raise();
    show();
    activateWindow();
}

void TRegistration::Button1Click()
{
    const std::string userName = textOf(Edit1);
    const std::string password = textOf(Edit2);
    const std::string mail = textOf(Edit4);
    // The confirmation edit is only checked here, never sent.
    switch (CheckRegistration(userName, password, textOf(Edit3), mail)) {
    case RegistrationProblem::None: break;
    case RegistrationProblem::FieldEmpty: return errorBox(LangText("RegFieldEmpty"));
    case RegistrationProblem::UsernameTooShort: return errorBox(LangText("UsernameToShort"));
    case RegistrationProblem::PasswordTooShort: return errorBox(LangText("PasswordToShort"));
    case RegistrationProblem::ConfirmDiffers: return errorBox(LangText("PasswordConfirmWrong"));
    case RegistrationProblem::MailIncorrect: return errorBox(LangText("EMailIncorrect"));
    case RegistrationProblem::InvalidChars: return errorBox(LangText("UsernamePWInvalidChars"));
    }
    // Typed or pasted: what the code page cannot hold is refused, not changed.
    if (!heldByCodePage(Edit1) || !heldByCodePage(Edit2) || !heldByCodePage(Edit4))
        return errorBox(LangText("RegCharsNotSupported"));
    // The line goes through the online window's connection: without that
    // window there is nobody to send it to.
    if (!OnlineWindow())
        return errorBox(LangText("ENoConnServer"));

    // Stopped so that a time-out from an earlier send cannot end this wait.
    AnswerTimer.setEnabled(false);
    // PostForm keeps events running; waiting disables Register, Cancel and closing, so no second
    // click or close starts during the post.
    setWaiting(true);
    QPointer<TRegistration> self(this);
    const uint64_t token = closes_.current();
    // The address as typed, capitals included; the line carries it in lower case.
    const PostResult hash = PostForm(HttpComponent(IdHTTP1), WebHostUrl("/email_hash.php?mail=" + FormValue(mail)), {});
    if (!self || platform::applicationTerminated() || !closes_.still(token))
        return; // closed meanwhile: an earlier line's answer completed the registration
    OnlineWindowLink* online = OnlineWindow();
    if (!online) {
        setWaiting(false);
        return errorBox(LangText("ENoConnServer"));
    }
    try {
        online->SendRegister(userName, password, MailLowerCase(mail), MailReplyField(hash.body));
    } catch (...) {
        // The exception still propagates to the caller.
        setWaiting(false); // nothing went out: nothing to wait for
        throw;
    }
    // One answer is awaited per send: after two sends and one answer the count is 1 and
    // AnswerTimer keeps running.
    ++awaitedAnswers_;
    setWaiting(true);
    AnswerTimer.setEnabled(true);
}

void TRegistration::Button2Click()
{
    close();
}

void TRegistration::FormClose()
{
    // Ends the token of any post still running, so its continuation returns.
    closes_.next();
    if (OnlineWindowLink* online = OnlineWindow())
        online->ShowOnlineWindow();
}

bool TRegistration::takeAnswer()
{
    // An answer nobody waits for is dropped. A time-out leaves the count as it was, so a late
    // answer is still taken.
    if (awaitedAnswers_ == 0)
        return false;
    if (--awaitedAnswers_ == 0)
        AnswerTimer.setEnabled(false);
    return true;
}

void TRegistration::refused(const std::string& text)
{
    // The box runs its own event loop, in which the window may be destroyed.
    QPointer<TRegistration> self(this);
    errorBox(text);
    if (self)
        setWaiting(false);
}

void TRegistration::UsernameExists()
{
    if (takeAnswer())
        refused(LangText("UsernameExists"));
}

void TRegistration::MailExists()
{
    if (takeAnswer())
        refused(LangText("MailExists"));
}

void TRegistration::Registered()
{
    if (!takeAnswer())
        return;
    QPointer<TRegistration> self(this);
    platform::MessageBox(platform::BoxKind::Information, LangText("RegistrationComplete"), platform::BoxButtons::Ok);
    if (!self)
        return;
    setWaiting(false);
    // Hidden already (Cancel after the time-out): the online window shows.
    if (isVisible())
        close();
}

void TRegistration::AnswerTimerTimer()
{
    AnswerTimer.setEnabled(false);
    if (!waiting_)
        return;
    setWaiting(false);
    errorBox(LangText("ENoAnswerServer"));
}

void TRegistration::EditKeyPress(QLineEdit* edit, char& key)
{
    if (key == 13) {
        key = 0;
        // Button1Click waits on a post during which the window, and with it the edit, may be
        // destroyed.
        QPointer<QLineEdit> still(edit);
        Button1Click();
        if (!still)
            return;
    }
    // Edit4 uses MailLimit; the name, password and confirmation use NameLimit. Length is counted
    // in Windows-1252 bytes. Enter into a full field runs Register and then beeps as well.
    const int limit = edit == Edit4 ? MailLimit : NameLimit;
    if (platform::from1252QString(edit->text()).size() >= size_t(limit)) {
        key = 0;
        platform::dialogs().beep();
    }
}

void TRegistration::setWaiting(bool waiting)
{
    waiting_ = waiting;
    Button1->setEnabled(!waiting);
    Button2->setEnabled(!waiting);
    setBorderIcons(!waiting);
}

void TRegistration::setBorderIcons(bool systemMenu)
{
    // Nothing changes when the close box's presence already matches.
    if (bool(windowFlags() & Qt::WindowCloseButtonHint) == systemMenu)
        return;
    const Qt::WindowFlags buttons = systemMenu ? kSystemMenu : Qt::WindowMinimizeButtonHint;
    const Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | buttons;
    // New flags take the window off the screen; it comes back where it was.
    const bool shown = isVisible();
    const QPoint at = pos();
    setWindowFlags(flags);
    if (shown) {
        // Keeps showEvent from recentring the window and relabelling it on this reshow.
        reshowing_ = true;
        move(at);
        show();
        reshowing_ = false;
    }
}

void TRegistration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore from minimized, neither recentre nor reset the texts.
    if (event->spontaneous() || reshowing_)
        return;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // FormShow sets the captions on each programmatic show, so they follow the current language.
    platform::guarded([this] { FormShow(); });
}

void TRegistration::closeEvent(QCloseEvent* event)
{
    // Without a close box while waiting, nothing closes the window but the
    // server's answer.
    if (waiting_) {
        event->ignore();
        return;
    }
    platform::guarded([this] { FormClose(); });
    event->accept();
}

bool TRegistration::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    char key = typedCharacter(*static_cast<QKeyEvent*>(event));
    // Other widgets, and keys that type nothing, get the default handling.
    if (!edit || key == 0)
        return QWidget::eventFilter(watched, event);
    platform::guarded([&] { EditKeyPress(edit, key); });
    // True swallows the key when EditKeyPress cleared it; otherwise the edit receives the
    // original, unchanged event.
    return key == 0;
}
