// The registration window: the checks, the e-mail request, the line handed
// to the online window, the server's answers, the keys, and the ways out of
// a wait.
#include "common/look/LabelButton.h"
#include "common/net/LineConnection.h"
#include "common/game/Session.h"
#include "online/PostForm.h"
#include "online/Registration.h"
#include "platform/core/Text1252.h"
#include "tests/online/WebFixture.h"
#include "tests/support/FakeGameServer.h"
#include "tolvex/Tolvex.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::BoxAnswer;
using Sent = FakeOnlineWindow::Registration;

// Tests the registration window against a fake online window and a fake web host. Register, or
// Enter, runs the input checks, then posts the typed address to the e-mail hash path. The fake
// online window then records a line with the name, the password, the address in lower case and the
// reply with ';', '|', CR and LF removed. While waiting, the window turns off both buttons and its
// close box until UsernameExists, MailExists or Registered comes in or AnswerTimer runs out. Each
// of these shows a box and gives editing back. The last test links the window to
// ConnectedOnlineWindow, which talks to a FakeGameServer over a LineConnection.
const std::string kHashPath = "/email_hash.php?mail=";

struct RegistrationTest : WebTest {
    TRegistration registration;

    RegistrationTest()
    {
        // Default web host: a target that starts with kHashPath (rfind at 0 is a prefix test) gets
        // the body c0ffee, and anything else gets a 404; tests replace the handler to shape the
        // reply.
        web.handler = [](const support::FakeHttpServer::Request& request) {
            support::FakeHttpServer::Reply reply;
            if (request.target.rfind(kHashPath, 0) == 0)
                reply.body = "c0ffee";
            else
                reply.status = 404, reply.reason = "Not Found";
            return reply;
        };
        registration.HandOnlineWindow(&online);
        registration.ShowRegistration();
    }

    void fill(const std::string& user, const std::string& password, const std::string& confirm,
              const std::string& mail)
    {
        registration.Edit1->setText(platform::toQString(user));
        registration.Edit2->setText(platform::toQString(password));
        registration.Edit3->setText(platform::toQString(confirm));
        registration.Edit4->setText(platform::toQString(mail));
    }
    void fillValid() { fill("Anna", "secret", "secret", "Anna@Example.org"); }
    void clickRegister() { QTest::mouseClick(registration.Button1, Qt::LeftButton); }

    // editing() and waiting() are not exact opposites: waiting() ignores the system-menu hint, and
    // a window with only some of these set is in neither state.
    bool editing() const
    {
        return !registration.Waiting() && registration.Button1->isEnabled() && registration.Button2->isEnabled() &&
            (registration.windowFlags() & Qt::WindowCloseButtonHint) &&
            (registration.windowFlags() & Qt::WindowSystemMenuHint) &&
            (registration.windowFlags() & Qt::WindowMinimizeButtonHint);
    }
    bool waiting() const
    {
        return registration.Waiting() && !registration.Button1->isEnabled() && !registration.Button2->isEnabled() &&
            !(registration.windowFlags() & Qt::WindowCloseButtonHint) &&
            (registration.windowFlags() & Qt::WindowMinimizeButtonHint);
    }
    // Registered and now waiting for the server's answer.
    void registerValid()
    {
        fillValid();
        clickRegister();
        // An ASSERT inside a void helper leaves only the helper; the calling test goes on after
        // the failure.
        ASSERT_EQ(online.sent.size(), 1u);
        ASSERT_TRUE(waiting());
    }
};

TEST_F(RegistrationTest, ShowingSetsTheCaptionsAndTheEditsKeepTheirTexts)
{
    EXPECT_TRUE(registration.isVisible());
    EXPECT_EQ(registration.windowTitle(), "Brimfall Online Registration");
    EXPECT_EQ(registration.size(), QSize(361, 250));
    EXPECT_EQ(registration.Label1->text().toStdString(), LangText("Register"));
    EXPECT_EQ(registration.Label2->text().toStdString(), LangText("Username") + ":");
    EXPECT_EQ(registration.Label3->text().toStdString(), LangText("Password") + ":");
    EXPECT_EQ(registration.Label4->text().toStdString(), LangText("PasswordConfirm") + ":");
    EXPECT_EQ(registration.Label5->text().toStdString(), LangText("EMailAdress") + ":");
    EXPECT_EQ(registration.Button1->text().toStdString(), LangText("Register"));
    EXPECT_EQ(registration.Button2->text().toStdString(), LangText("Cancel"));
    EXPECT_EQ(registration.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(registration.Edit3->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(editing());

    fillValid();
    QTest::mouseClick(registration.Button2, Qt::LeftButton);
    EXPECT_FALSE(registration.isVisible());
    EXPECT_EQ(online.shown, 1);
    // Showing the window again after a language change sets new captions but keeps the typed
    // texts.
    session().Language = "Deutsch";
    registration.ShowRegistration();
    EXPECT_EQ(registration.Edit1->text(), "Anna");
    EXPECT_EQ(registration.Edit4->text(), "Anna@Example.org");
    EXPECT_EQ(registration.Button2->text().toStdString(), LangText("Cancel"));
    // The close box too shows the online window.
    registration.close();
    // Cancel and the close box each show the online window once, so the count reaches 2.
    EXPECT_EQ(online.shown, 2);
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(RegistrationTest, AFailingCheckShowsItsTextAndSendsNothing)
{
    const struct {
        std::string user, password, confirm, mail;
        std::string key;
    } cases[] = {
        {"Anna", "secret", "secret", "", "RegFieldEmpty"},
        {"Ann", "12345", "12345", "a@b", ""},
        {"An", "12345", "12345", "a@b", "UsernameToShort"},
        {"Ann", "1234", "1234", "a@b", "PasswordToShort"},
        {"Ann", "12345", "12354", "a@b", "PasswordConfirmWrong"},
        {"Ann", "12345", "12345", "ab", "EMailIncorrect"},
        {"Ann", "12345", "12345", "a@b@c", "EMailIncorrect"},
        {"Ann", "123;5", "123;5", "a@b", "UsernamePWInvalidChars"},
        {"An|n", "12345", "12345", "a@b", "UsernamePWInvalidChars"},
        {"Ann", "12345", "12345", "a;b@c", "UsernamePWInvalidChars"},
        {"Ann", "12345", "12345", "a|b@c", "UsernamePWInvalidChars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.password + " / " + c.confirm + " / " + c.mail);
        support::dialogs().reset();
        online.sent.clear();
        const size_t requests = web.requests().size();
        fill(c.user, c.password, c.confirm, c.mail);
        // Only a failing case shows a box, so Ok is queued only for those.
        if (!c.key.empty())
            support::dialogs().answer(BoxAnswer::Ok);
        clickRegister();
        // The passing case sits on the lower bounds: "An" fails but "Ann" passes, "1234" fails but
        // "12345" passes, and an address with one '@' passes where none or two fail; a
        // UsernameExists answer then puts the window back to editing for the next case.
        if (c.key.empty()) {
            EXPECT_EQ(online.sent.size(), 1u);
            support::dialogs().answer(BoxAnswer::Ok);
            registration.UsernameExists(); // back to editing
            continue;
        }
        // Exactly one box: "error: " plus the language text for the case's key.
        EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + GetLangText(session().ProgramFolder + "lang/",
                                                                            session().Language, c.key)});
        EXPECT_TRUE(online.sent.empty());
        // The request count is taken before the click, so a failing check must not post the e-mail
        // request.
        EXPECT_EQ(web.requests().size(), requests);
        EXPECT_TRUE(editing());
    }
}

TEST_F(RegistrationTest, ACharacterTheCodePageCannotHoldIsRefusedAfterTheOtherChecks)
{
    const QString han = QString::fromUtf8("\u6F22");       // typed or pasted
    const QString face = QString::fromUtf8("\U0001F600");  // beyond 16 bits
    const QString unassigned = QString(QChar(0x81));         // no place in the code page
    const struct {
        QString user, password, confirm, mail;
        std::string key;
    } cases[] = {
        {"Jos\u00E9" + han, "secret", "secret", "a@b", "RegCharsNotSupported"},
        {"Ann", "secr" + han, "secr" + han, "a@b", "RegCharsNotSupported"},
        {"Ann", "secret", "secret", "a" + han + "@b", "RegCharsNotSupported"},
        {"Ann", "secret", "secret", "a@b" + face, "RegCharsNotSupported"},
        {"Ann" + unassigned, "secret", "secret", "a@b", "RegCharsNotSupported"},
        {"Ann", "secret", "secret", "a@b" + QString(QChar(0xFFFD)), "RegCharsNotSupported"},
        // The Part's checks come first.
        {han + han, "secret", "secret", "a@b", "UsernameToShort"},
        {"Ann" + han, "secret", "secrex", "a@b", "PasswordConfirmWrong"},
        {"Ann" + han, "secret", "secret", "ab", "EMailIncorrect"},
        {"Ann" + han, "sec;et", "sec;et", "a@b", "UsernamePWInvalidChars"},
    };
    // The last four cases show that the length, confirmation, address and separator checks win
    // over the code-page check: two Han characters are two characters, below the three-character
    // minimum, so the name fails as too short.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + ": " + (c.user + " / " + c.password + " / " + c.mail).toStdString());
        support::dialogs().reset();
        registration.Edit1->setText(c.user);
        registration.Edit2->setText(c.password);
        registration.Edit3->setText(c.confirm);
        registration.Edit4->setText(c.mail);
        support::dialogs().answer(BoxAnswer::Ok);
        clickRegister();
        EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + LangText(c.key)});
        EXPECT_TRUE(online.sent.empty());
        // web.requests() is never cleared in this loop, so no case may post at all.
        EXPECT_TRUE(web.requests().empty());
        EXPECT_TRUE(editing());
    }

    // What the code page holds goes out as typed, signs of its 0x80 row included.
    support::dialogs().reset();
    registration.Edit1->setText(QString::fromUtf8("Jos\u00E9\u20AC"));
    registration.Edit2->setText(QString::fromUtf8("P\u00E4ss\u0153rd"));
    registration.Edit3->setText(QString::fromUtf8("P\u00E4ss\u0153rd"));
    registration.Edit4->setText(QString::fromUtf8("Zo\u00CB@b"));
    clickRegister();
    // The texts go out in the code page's bytes; name and password keep their case, while the
    // address is lowercased as well as encoded.
    EXPECT_EQ(online.sent, (std::vector<Sent>{{"Jos\xE9\x80", "P\xE4ss\x9Crd", "zo\xEB@b", "c0ffee"}}));
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(RegistrationTest, TheRequestCarriesTheAddressAsTypedAndTheLineInLowerCase)
{
    const std::string typed = "Anna+Tag&x=1%25#2@Example.ORG";
    web.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply reply;
        reply.body = "5f3a;9|c\r\nLOGIN x\n";
        return reply;
    };
    fill("Anna", "secret", "secret", typed);
    clickRegister();

    ASSERT_EQ(web.requests().size(), 1u);
    const auto& request = web.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.body.isEmpty());
    ASSERT_EQ(request.target.rfind(kHashPath, 0), 0u) << request.target;
    const std::string query = request.target.substr(kHashPath.size());
    // None of & = + # may appear raw in the query, so the typed address is form-encoded; decoding
    // gives back the exact typed text.
    EXPECT_EQ(query.find_first_of("&=+#"), std::string::npos) << query;
    EXPECT_EQ(formDecode(query), typed);
    // The line carries the address lowercased but not encoded, and the reply with ';', '|', CR and
    // LF removed: "5f3a;9|c\r\nLOGIN x\n" becomes "5f3a9cLOGIN x".
    EXPECT_EQ(online.sent, (std::vector<Sent>{{"Anna", "secret", "anna+tag&x=1%25#2@example.org", "5f3a9cLOGIN x"}}));
    EXPECT_TRUE(waiting());
    // No way out but an answer.
    registration.close();
    // While waiting, close() is refused: the window stays visible and the online window is not
    // shown.
    EXPECT_TRUE(registration.isVisible());
    EXPECT_EQ(online.shown, 0);
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(RegistrationTest, APlainAddressGoesOutByteForByte)
{
    fill("Anna", "secret", "secret", "anna.berg-1_x@example.org");
    clickRegister();
    ASSERT_EQ(web.requests().size(), 1u);
    // Letters, digits, '.', '-', '_' and '@' are left unencoded, so the target is the prefix
    // followed by the address unchanged.
    EXPECT_EQ(web.requests()[0].target, kHashPath + "anna.berg-1_x@example.org");
}

TEST_F(RegistrationTest, TheLineGoesOutWithAnEmptyHashWhenTheRequestFails)
{
    // A refused connection and a 500 reply are both failures of the hash request.
    const std::string hosts[] = {unreachableHost(), web.address()};
    web.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply reply;
        reply.status = 500, reply.reason = "Internal Server Error", reply.body = "not a hash";
        return reply;
    };
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        support::dialogs().reset();
        online.sent.clear();
        useWebHost(host);
        fillValid();
        support::dialogs().answer(BoxAnswer::Ok);
        clickRegister();
        // The failed post shows its one box, yet the line is still sent with an empty reply field
        // and the window waits.
        EXPECT_EQ(failureBoxes(), 1);
        EXPECT_EQ(support::dialogs().boxes().size(), 1u);
        EXPECT_EQ(online.sent, (std::vector<Sent>{{"Anna", "secret", "anna@example.org", ""}}));
        EXPECT_TRUE(waiting());
        support::dialogs().answer(BoxAnswer::Ok);
        // The answer gives editing back before the next host is tried.
        registration.MailExists();
    }
}

TEST_F(RegistrationTest, TheServersAnswersShowTheirBoxAndGiveTheWindowBack)
{
    const struct {
        void (TRegistration::*answer)();
        std::string box;
        bool closes;
    } cases[] = {
        {&TRegistration::UsernameExists, "error: " + LangText("UsernameExists"), false},
        {&TRegistration::MailExists, "error: " + LangText("MailExists"), false},
        {&TRegistration::Registered, "information: " + LangText("RegistrationComplete"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        support::dialogs().reset();
        online.sent.clear();
        online.shown = 0;
        registration.ShowRegistration();
        registerValid();
        bool waitingWhileBoxOpen = false;
        // The callback runs while the box is open and records that the window still counts as
        // waiting then, so the box comes before the window is given back.
        support::dialogs().answer(BoxAnswer::Ok, [&] { waitingWhileBoxOpen = registration.Waiting(); });
        (registration.*c.answer)();
        EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(waitingWhileBoxOpen);
        EXPECT_TRUE(editing());
        // Only Registered closes the window, and that shows the online window once.
        EXPECT_EQ(registration.isVisible(), !c.closes);
        EXPECT_EQ(online.shown, c.closes ? 1 : 0);
        EXPECT_FALSE(registration.AnswerTimer.enabled());
    }
}

TEST_F(RegistrationTest, AnswersNoLineAskedForShowNothing)
{
    // With no line sent, every answer is ignored: no box, and no change to the window.
    registration.UsernameExists();
    registration.MailExists();
    registration.Registered();
    EXPECT_TRUE(support::dialogs().boxes().empty());
    EXPECT_TRUE(registration.isVisible());
    EXPECT_EQ(online.shown, 0);

    // One line, one answer: a second one is dropped.
    registerValid();
    support::dialogs().answer(BoxAnswer::Ok);
    registration.UsernameExists();
    // After the first answer the window is editing again, so the second UsernameExists and the
    // Registered count as unasked and show nothing.
    registration.UsernameExists();
    registration.Registered();
    EXPECT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_TRUE(registration.isVisible());
}

TEST_F(RegistrationTest, EnterRegistersInEveryEditAlsoWhileWaiting)
{
    fillValid();
    QLineEdit* const edits[] = {registration.Edit1, registration.Edit2, registration.Edit3, registration.Edit4};
    for (QLineEdit* edit : edits)
        QTest::keyClick(edit, Qt::Key_Return);
    // The buttons are off while waiting, Enter is not: four lines, four answers awaited.
    EXPECT_EQ(online.sent.size(), 4u);
    EXPECT_EQ(web.requests().size(), 4u);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(registration.Edit1->text(), "Anna");
    EXPECT_EQ(support::dialogs().beeps(), 0);
    // Three MailExists answers leave one of the four lines still open, so the answer timer keeps
    // running; the fourth answer, Registered, closes the window, which makes four boxes in all.
    for (int i = 0; i < 3; ++i) {
        support::dialogs().answer(BoxAnswer::Ok);
        registration.MailExists();
    }
    EXPECT_TRUE(registration.AnswerTimer.enabled());
    support::dialogs().answer(BoxAnswer::Ok);
    registration.Registered();
    EXPECT_FALSE(registration.isVisible());
    EXPECT_EQ(support::dialogs().boxes().size(), 4u);
}

TEST_F(RegistrationTest, TypedCharactersStopAtTheLimitWithABeepBackspaceIncluded)
{
    const std::string full15(15, 'n');
    // 48 'm' plus "@x" is 50 characters, the limit of the e-mail edit; the other three edits stop
    // at 15.
    const std::string full50 = std::string(48, 'm') + "@x";
    const struct {
        int edit; // 1 to 4
        std::string before;
        int key;
        std::string after;
        int beeps;
    } cases[] = {
        {1, std::string(14, 'n'), Qt::Key_A, std::string(14, 'n') + "a", 0},
        {1, full15, Qt::Key_A, full15, 1},
        {1, full15, Qt::Key_Backspace, full15, 1},
        {2, full15, Qt::Key_Backspace, full15, 1},
        {3, full15, Qt::Key_Space, full15, 1},
        {1, std::string(14, 'n'), Qt::Key_Backspace, std::string(13, 'n'), 0},
        // Not a typed character: not limited.
        {1, full15, Qt::Key_Delete, full15.substr(1), 0},
        {1, full15, Qt::Key_Left, full15, 0},
        {4, full15, Qt::Key_A, full15 + "a", 0},
        {4, full50.substr(1), Qt::Key_A, full50.substr(1) + "a", 0},
        {4, full50, Qt::Key_A, full50, 1},
        {4, full50, Qt::Key_Backspace, full50, 1},
    };
    // Backspace counts as a typed character: in a full field it beeps and removes nothing, while
    // with 14 characters it deletes one; Delete and the arrow keys are not limited.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " " + c.before + " " + std::to_string(c.key));
        support::dialogs().reset();
        QLineEdit* edit =
            std::vector<QLineEdit*>{registration.Edit1, registration.Edit2, registration.Edit3, registration.Edit4}
                [size_t(c.edit - 1)];
        edit->setText(QString::fromStdString(c.before));
        // The cursor goes to the end, except for Delete, which needs it at the start so that it
        // removes the first character.
        edit->setCursorPosition(c.key == Qt::Key_Delete ? 0 : int(c.before.size()));
        QTest::keyClick(edit, Qt::Key(c.key));
        EXPECT_EQ(edit->text().toStdString(), c.after);
        EXPECT_EQ(support::dialogs().beeps(), c.beeps);
    }
}

TEST_F(RegistrationTest, EnterInAFullFieldRegistersAndThenBeeps)
{
    fill(std::string(15, 'u'), "secret", "secret", "a@b");
    // The keypad Enter in a full 15-character name still sends the line, then beeps as a typed
    // character at the limit, and the text stays unchanged.
    QTest::keyClick(registration.Edit1, Qt::Key_Enter);
    EXPECT_EQ(online.sent.size(), 1u);
    EXPECT_EQ(support::dialogs().beeps(), 1);
    EXPECT_EQ(registration.Edit1->text().toStdString(), std::string(15, 'u'));
}

TEST_F(RegistrationTest, AnAnswerThatNeverComesGivesTheWindowBackAfterItsTimeOut)
{
    registerValid();
    // 50 ms before AnswerTimeoutMs the window still waits; 100 ms later, 50 ms past the time-out,
    // the no-answer box appears.
    support::clock().advance(TRegistration::AnswerTimeoutMs - 50);
    EXPECT_TRUE(waiting());
    support::dialogs().answer(BoxAnswer::Ok);
    support::clock().advance(100);
    EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + LangText("ENoAnswerServer")});
    EXPECT_TRUE(editing());
    // The time-out does not come twice; a late answer still counts.
    support::clock().advance(TRegistration::AnswerTimeoutMs * 2);
    support::dialogs().answer(BoxAnswer::Ok);
    registration.Registered();
    EXPECT_EQ(support::dialogs().boxes().size(), 2u);
    EXPECT_FALSE(registration.isVisible());
    EXPECT_EQ(online.shown, 1);
}

TEST_F(RegistrationTest, WithoutTheOnlineWindowNothingIsSentAndNothingTouched)
{
    // With the online window withdrawn, register shows the no-connection error before any web
    // request, and close() then hides the window without showing an online window.
    registration.WithdrawOnlineWindow(&online);
    fillValid();
    support::dialogs().answer(BoxAnswer::Ok);
    clickRegister();
    EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + LangText("ENoConnServer")});
    EXPECT_TRUE(web.requests().empty());
    EXPECT_TRUE(editing());
    registration.close();
    EXPECT_FALSE(registration.isVisible());
    EXPECT_EQ(online.shown, 0);
}

TEST_F(RegistrationTest, TheOnlineWindowEndingDuringTheRequestLeavesTheWindowEditing)
{
    web.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply reply;
        reply.delayMs = 1000, reply.body = "c0ffee";
        return reply;
    };
    // Withdraws the online window at 300 ms, while the 1000 ms hash reply is still pending.
    platform::Timer end(300);
    end.OnTimer = [&] {
        end.setEnabled(false);
        registration.WithdrawOnlineWindow(&online);
    };
    end.setEnabled(true);
    fillValid();
    support::dialogs().answer(BoxAnswer::Ok);
    clickRegister();
    // The window shows the same error as when it had no online window at all, and sends nothing.
    EXPECT_EQ(boxes(), std::vector<std::string>{"error: " + LangText("ENoConnServer")});
    EXPECT_TRUE(online.sent.empty());
    EXPECT_TRUE(editing());
}

TEST_F(RegistrationTest, AWriteThatFailsLeavesTheWindowEditing)
{
    online.sendFails = true;
    fillValid();
    support::dialogs().expectError();
    clickRegister();
    ASSERT_EQ(support::dialogs().errors().size(), 1u);
    // The reported error must contain 10053; after it the window is editing again and no answer
    // timer runs.
    EXPECT_NE(support::dialogs().errors()[0].find("10053"), std::string::npos);
    EXPECT_TRUE(editing());
    EXPECT_FALSE(registration.AnswerTimer.enabled());
}

TEST_F(RegistrationTest, Screenshots)
{
    support::screenshot(registration, "registration-empty");
    fill("Anna", "secret", "secret", "anna@example.org");
    support::screenshot(registration, "registration-filled");
    clickRegister();
    support::screenshot(registration, "registration-waiting");
    support::dialogs().answer(BoxAnswer::Ok);
    // The answer gives editing back, so the close() below is accepted and the window can be shown
    // again in German.
    registration.UsernameExists();
    // The longest captions.
    registration.close();
    session().Language = "Deutsch";
    registration.ShowRegistration();
    support::screenshot(registration, "registration-deutsch");
}

// A stand-in for the online window with a real connection to a game
// server: it sends the line, and its 250 ms poll hands the answers over.
class ConnectedOnlineWindow : public OnlineWindowLink {
public:
    // Connects to the given host and port with 3000 passed to Connect, then starts the 250 ms poll
    // that hands received lines to ClientTimerTimer.
    ConnectedOnlineWindow(const std::string& host, uint16_t port, RegistrationLink& registration)
        : registration_(registration)
    {
        link.Host = host;
        link.Port = port;
        link.Connect(3000);
        poll.OnTimer = [this] { ClientTimerTimer(); };
        poll.setEnabled(true);
    }
    void SendRegister(const std::string& userName, const std::string& password, const std::string& mail,
                      const std::string& reply) override
    {
        // The line is "REGISTER name;md5(password);mail;reply;language", so the password goes out
        // as its MD5; the test below expects exactly this, with English.
        link.WriteLn("REGISTER " + userName + ";" + md5(password) + ";" + mail + ";" + reply + ";" +
                     session().Language);
    }
    std::string LoginName() const override { return {}; }
    void ShowOnlineWindow() override { ++shown; }
    void EnableOnlineWindow() override {}

    // Takes at most one line per tick and logs every line, but passes only USERNAME EXISTS and
    // REGISTERED to the window; GAMES lines are only logged.
    void ClientTimerTimer()
    {
        std::string line;
        if (!link.TakeLine(line))
            return;
        lines.push_back(line);
        if (line == "USERNAME EXISTS")
            registration_.UsernameExists();
        else if (line == "REGISTERED")
            registration_.Registered();
    }

    LineConnection link;
    platform::Timer poll{250};
    std::vector<std::string> lines;
    int shown = 0;

private:
    // Held by reference, so the registration window must outlive this object.
    RegistrationLink& registration_;
};

TEST_F(RegistrationTest, ARegistrationAgainstAGameServerAndAWebHost)
{
    support::FakeGameServer server;
    // Any line that starts with "REGISTER " gets REGISTERED back.
    server.onLine = [&](int client, const std::string& line) {
        if (line.rfind("REGISTER ", 0) == 0)
            server.sendLine(client, "REGISTERED");
    };
    // Sends a GAMES line to client 0 every second, so the poll has lines to take while the post
    // waits.
    server.every(1000, [&] {
        if (server.clientCount() > 0)
            server.sendLine(0, "GAMES 0,0,0,0,0,0,0,0,0");
    });
    web.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply reply;
        reply.delayMs = 3000, reply.body = "a1b2c3";
        return reply;
    };
    // Connects to the local server and replaces the fixture's online window as the registration's
    // link.
    ConnectedOnlineWindow connected("127.0.0.1", server.port(), registration);
    registration.HandOnlineWindow(&connected);

    fill("Anna", "secret", "secret", "Anna@Example.org");
    clickRegister();
    // The poll went on during the web host's three seconds.
    EXPECT_GE(connected.lines.size(), 2u);
    // The 3 s web reply must have left time for at least two GAMES lines to arrive through the
    // poll before the click returned.
    ASSERT_TRUE(server.waitForLines(0, 1));
    EXPECT_EQ(server.received(0)[0],
              "REGISTER Anna;" + md5("secret") + ";anna@example.org;a1b2c3;English");

    support::dialogs().answer(BoxAnswer::Ok);
    // Allows up to 2000 ms for REGISTERED to come back through the poll and close the window.
    support::clock().waitUntil([&] { return !registration.isVisible(); }, 2000);
    EXPECT_EQ(boxes(), std::vector<std::string>{"information: " + LangText("RegistrationComplete")});
    EXPECT_EQ(connected.shown, 1);
    EXPECT_TRUE(editing());
}

} // namespace
