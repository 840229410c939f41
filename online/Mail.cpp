/*
 * A window for writing and sending a mail message. Showing it centres it and sets the language
 * texts. Sending posts the memo as a form. Closing clears it and re-enables the online window. The
 * closes_ counter lets a send that is still waiting detect a close that happened in the meantime.
 */
#include "online/Mail.h"

#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "online/lines/FormText.h"
#include "online/PostForm.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text1252.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

constexpr QRgb Gray = 0x808080;

} // namespace

// All widgets have fixed geometry; bitmaps load in the guarded FormCreate.
TMail::TMail(QWidget* centreOn) : centreOn_(centreOn)
{
    setObjectName("Mail");
    look::setupWindow(this, "Send mail to the developer", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    Label1 = look::makeLabel(this, "Label1", {8, 8, 409, 41}, 16);
    Label1->setWordWrap(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(8, 56, 409, 129);
    Memo1->setFont(platform::appFont(16));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTabChangesFocus(true);
    look::setColors(Memo1, look::White, Gray, true);

    Button1 = new LabelButton(this, "Button1", "Image1", {40, 196, 161, 49}, 21);
    Button1->OnClick = [this] { Button1Click(); };
    Button2 = new LabelButton(this, "Button2", "Image2", {224, 196, 161, 49}, 21);
    Button2->OnClick = [this] { Button2Click(); };


    platform::guarded([this] { FormCreate(); });
}

TMail::~TMail() = default;

void TMail::FormCreate()
{
    Button1->loadBitmap();
    Button2->loadBitmap();
}

// Runs on every non-spontaneous show, so the texts follow the current language.
void TMail::FormShow()
{
    Label1->setText(platform::toQString(LangText("MailCaption")));
    Button1->setCaption(LangText("MailSend"));
    Button2->setCaption(LangText("Cancel"));
}

// The login name is refreshed each time; a window already open is raised and activated.
void TMail::ShowMail()
{
    if (OnlineWindowLink* online = OnlineWindow())
        loginName_ = online->LoginName();
    if (isVisible())
        raise();
    show();
    activateWindow();
}

// Empty text stops with an error box. Buttons stay disabled while the post runs, and the login
// name is read again in case it has changed.
void TMail::Button1Click()
{
    const std::string text = platform::from1252QString(Memo1->toPlainText());
    if (text.empty()) {
        platform::MessageBox(platform::BoxKind::Error, LangText("MailNoMsg"), platform::BoxButtons::Ok);
        return;
    }
    setButtonsEnabled(false);
    if (OnlineWindowLink* online = OnlineWindow())
        loginName_ = online->LoginName();
    const FormFields fields = {
        "email=BrimfallAnonymus",
        FormField("username", loginName_),
        "inhalt=" + MailFieldValue(MemoLines(text)),
        "gesendet=1",
    };
    // The post can process events, so the window may be destroyed or closed before it returns; the
    // pointer and the token detect both.
    QPointer<TMail> self(this);
    const uint64_t token = closes_.current();
    const PostResult sent = PostForm(HttpComponent(IdHTTP1), WebHostUrl("/mail.php"), fields);
    if (!self || platform::applicationTerminated())
        return;
    if (!closes_.still(token)) {
        // Closed during the post: the window is left as the close left it;
        // the message went out all the same.
        if (sent.ok)
            platform::ShowMessage(LangText("MailThanks"));
        return;
    }
    if (!sent.ok) {
        // The failure has been shown; the text stays for another try.
        setButtonsEnabled(true);
        return;
    }
    // The thanks box can also let a close or destruction happen, so both are checked again before
    // the buttons come back and the window closes.
    platform::ShowMessage(LangText("MailThanks"));
    if (!self || !closes_.still(token))
        return;
    setButtonsEnabled(true);
    close();
}

void TMail::Button2Click()
{
    close();
}

// Advancing the counter marks any send still waiting as overtaken by this close.
void TMail::FormClose()
{
    closes_.next();
    Memo1->clear();
    setButtonsEnabled(true);
    if (OnlineWindowLink* online = OnlineWindow())
        online->EnableOnlineWindow();
}

void TMail::setButtonsEnabled(bool enabled)
{
    Button1->setEnabled(enabled);
    Button2->setEnabled(enabled);
}

// Spontaneous shows, such as a restore, neither move the window nor reset its texts. Otherwise it
// centres on centreOn_'s frame, or on the primary screen's free area.
void TMail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    QRect area;
    if (centreOn_)
        area = centreOn_->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    platform::guarded([this] { FormShow(); });
}

// The close is always accepted.
void TMail::closeEvent(QCloseEvent* event)
{
    platform::guarded([this] { FormClose(); });
    event->accept();
}
