// The mail window: the empty memo, the four fields as the web host reads
// them, the failures that keep the text, and the close box during a post.
#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "online/Mail.h"
#include "online/PostForm.h"
#include "platform/core/Text1252.h"
#include "tests/online/WebFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::BoxAnswer;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Each test starts with the window shown and handed the online window, and "/mail.php" answers
// with a short page, so a post succeeds unless a test replaces the route.
struct MailTest : WebTest {
    TMail mail;

    MailTest()
    {
        web.routes["/mail.php"].body = "<html>sent</html>";
        mail.HandOnlineWindow(&online);
        mail.ShowMail();
    }

    // The memo is filled from Windows-1252 bytes, and memo() converts back, so tests compare in
    // the same encoding they typed.
    void type(const std::string& text1252) { mail.Memo1->setPlainText(platform::toQString(text1252)); }
    void clickSend() { QTest::mouseClick(mail.Button1, Qt::LeftButton); }
    std::string memo() const { return platform::from1252QString(mail.Memo1->toPlainText()); }
    bool buttonsEnabled() const { return mail.Button1->isEnabled() && mail.Button2->isEnabled(); }
    // What the web host read from the last post.
    Fields received() const
    {
        // An empty list when nothing was posted, so a test that indexes the result needs at least
        // one request.
        return web.requests().empty() ? Fields{} : formFields(web.requests().back().body.toStdString());
    }
};

TEST_F(MailTest, ShowingSetsTheCaptions)
{
    EXPECT_TRUE(mail.isVisible());
    EXPECT_EQ(mail.windowTitle(), "Send mail to the developer");
    EXPECT_EQ(mail.size(), QSize(425, 257));
    EXPECT_TRUE(mail.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(mail.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(mail.Label1->text().toStdString(), LangText("MailCaption"));
    EXPECT_EQ(mail.Button1->text().toStdString(), LangText("MailSend"));
    EXPECT_EQ(mail.Button2->text().toStdString(), LangText("Cancel"));
}

TEST_F(MailTest, AnEmptyMemoSendsNothingButALineBreakIsAMessage)
{
    // An empty memo is refused with an error box before any request; the window, memo and buttons
    // stay as they were.
    support::dialogs().answer(BoxAnswer::Ok);
    clickSend();
    EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + LangText("MailNoMsg")});
    EXPECT_TRUE(web.requests().empty());
    EXPECT_TRUE(mail.isVisible());
    EXPECT_TRUE(buttonsEnabled());

    // Clears the recorded boxes so the second half does not see the first error.
    support::dialogs().reset();
    type("\n");
    support::dialogs().answer(BoxAnswer::Ok);
    clickSend();
    // A lone line break already counts as a message and arrives as one "!--n--!" marker; the four
    // fields come in this order, with the username taken from the online window's login name.
    EXPECT_EQ(received(), (Fields{{"email", "BrimfallAnonymus"},
                                  {"username", "Tester"},
                                  {"inhalt", "!--n--!"},
                                  {"gesendet", "1"}}));
}

TEST_F(MailTest, TheMessageArrivesAsTypedAndTheWindowCloses)
{
    // Inside "inhalt" each line break becomes "!--n--!" (two for the empty line), "&" becomes
    // "&amp;", and a marker also follows the last line, while "%20" stays literal; the username
    // with & = + arrives unchanged, so the form encoding is undone exactly by formFields.
    online.loginName = "J&J=1+";
    // Typed: blanks, & = + % #, several lines, an empty one, non-ASCII.
    type("Hi all, 50% off & more = +1 #tag\n\nK\xE4se & Br\xF6tchen \x80 \xDF\n%20 stays");
    support::dialogs().answer(BoxAnswer::Ok);
    clickSend();

    ASSERT_EQ(web.requests().size(), 1u);
    const auto& request = web.requests()[0];
    EXPECT_EQ(request.target, "/mail.php");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received(),
              (Fields{{"email", "BrimfallAnonymus"},
                      {"username", "J&J=1+"},
                      {"inhalt", "Hi all, 50% off &amp; more = +1 #tag!--n--!!--n--!K\xE4se &amp; Br\xF6tchen \x80 "
                                 "\xDF!--n--!%20 stays!--n--!"},
                      {"gesendet", "1"}}));
    // The body ends with a trailing "&" after the last field.
    EXPECT_TRUE(request.body.endsWith("&gesendet=1&"));
    // A success shows the thanks box, hides the window, empties the memo and enables the online
    // window exactly once.
    EXPECT_EQ(boxes(), std::vector<std::string>{"plain: " + LangText("MailThanks")});
    EXPECT_FALSE(mail.isVisible());
    EXPECT_EQ(memo(), "");
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_EQ(online.enabled, 1);
}

// Four kinds of failure: an unreachable host, 404, 500, and a reply held back 1000 ms past
// kPostTimeoutMs.
TEST_F(MailTest, AFailedPostIsReportedAndKeepsTheTextAndTheWindow)
{
    support::FakeHttpServer::Reply notFound;
    notFound.status = 404, notFound.reason = "Not Found";
    support::FakeHttpServer::Reply serverError;
    serverError.status = 500, serverError.reason = "Internal Server Error";
    support::FakeHttpServer::Reply slow;
    slow.delayMs = kPostTimeoutMs + 1000;
    const struct {
        const char* name;
        std::string host;
        support::FakeHttpServer::Reply reply;
    } cases[] = {
        {"unreachable", unreachableHost(), {}},
        {"404", "", notFound},
        {"500", "", serverError},
        {"slow", "", slow},
    };
    // Each case must show one failure box and no thanks, keep the window and its text, re-enable
    // the buttons, and leave the online window disabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::dialogs().reset();
        // An empty host means the fake server's own address, so the route's reply decides how the
        // post fails.
        useWebHost(c.host.empty() ? web.address() : c.host);
        web.routes["/mail.php"] = c.reply;
        type("Hello & bye");
        support::dialogs().answer(BoxAnswer::Ok);
        clickSend();
        EXPECT_EQ(failureBoxes(), 1);
        EXPECT_EQ(support::dialogs().boxes().size(), 1u) << "no thanks after a failure";
        EXPECT_TRUE(mail.isVisible());
        EXPECT_EQ(memo(), "Hello & bye");
        EXPECT_TRUE(buttonsEnabled());
        EXPECT_EQ(online.enabled, 0);
    }
}

// The user timer fires at 500 ms, while the 2000 ms reply is still pending; it checks that both
// buttons are off, closes the window, reopens it and types new text.
TEST_F(MailTest, TheCloseBoxWorksDuringAPostWhichThenLeavesTheWindowAlone)
{
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        support::dialogs().reset();
        // online.enabled counts calls, so it is reset for each round.
        online.enabled = 0;
        mail.ShowMail();
        support::FakeHttpServer::Reply late;
        late.delayMs = 2000;
        if (!succeeds)
            late.status = 500, late.reason = "Internal Server Error";
        web.routes["/mail.php"] = late;
        type("first message");
        bool buttonsOffWhileSending = false;
        std::string reopenedWith;
        platform::Timer user(500);
        user.OnTimer = [&] {
            // Disabled first so that the timer fires only once.
            user.setEnabled(false);
            buttonsOffWhileSending = !mail.Button1->isEnabled() && !mail.Button2->isEnabled();
            mail.close();
            // Opened again and typed into while the first post still runs.
            mail.ShowMail();
            type("second");
        };
        user.setEnabled(true);
        support::dialogs().answer(BoxAnswer::Ok);
        clickSend();

        EXPECT_TRUE(buttonsOffWhileSending);
        EXPECT_EQ(online.enabled, 1);
        // The late result still shows its box and enables the online window once, but leaves the
        // reopened window's text and buttons as the user left them.
        EXPECT_EQ(boxes(), std::vector<std::string>{succeeds ? "plain: " + LangText("MailThanks")
                                                             : "plain: Error raised: HTTP/1.1 500 Internal Server Error"});
        // The reopened window is as the user left it.
        EXPECT_TRUE(mail.isVisible());
        EXPECT_EQ(memo(), "second");
        EXPECT_TRUE(buttonsEnabled());
        mail.close();
    }
}

TEST_F(MailTest, AnOnlineWindowThatEndedIsLeftAlone)
{
    online.loginName = "Anna";
    mail.ShowMail();
    // After the online window is withdrawn, the post still carries the name "Anna", the window
    // hides, and the withdrawn window is not enabled.
    mail.WithdrawOnlineWindow(&online);
    type("still sent");
    support::dialogs().answer(BoxAnswer::Ok);
    clickSend();
    EXPECT_EQ(received()[1], (std::pair<std::string, std::string>{"username", "Anna"}));
    EXPECT_FALSE(mail.isVisible());
    EXPECT_EQ(online.enabled, 0);
}

TEST_F(MailTest, CancelEmptiesTheMemoAndEnablesTheOnlineWindow)
{
    type("never mind");
    // Cancel hides the window, empties the memo and enables the online window, with no request and
    // no box.
    QTest::mouseClick(mail.Button2, Qt::LeftButton);
    EXPECT_FALSE(mail.isVisible());
    EXPECT_EQ(memo(), "");
    EXPECT_EQ(online.enabled, 1);
    EXPECT_TRUE(web.requests().empty());
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(MailTest, Screenshots)
{
    support::screenshot(mail, "mail-empty");
    type("Hello,\nthe new levels are great & fast.\nThanks!");
    support::screenshot(mail, "mail-filled");
    // The reply is held back 1000 ms so that the 300 ms timer captures the window mid-send.
    web.routes["/mail.php"].delayMs = 1000;
    platform::Timer shot(300);
    shot.OnTimer = [&] {
        shot.setEnabled(false);
        support::screenshot(mail, "mail-sending");
    };
    shot.setEnabled(true);
    support::dialogs().answer(BoxAnswer::Ok);
    clickSend();
    // Shown again after the language switch for the translated captions.
    session().Language = "Deutsch";
    mail.ShowMail();
    support::screenshot(mail, "mail-deutsch");
}

} // namespace
