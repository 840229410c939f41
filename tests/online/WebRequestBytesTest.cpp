// What the web host receives from the registration and the mail, byte for
// byte: the request line, the headers in their order and the body. Only
// the port of the Host line and the languages that the network layer
// takes from the system's locale are put aside.
#include "common/look/LabelButton.h"
#include "online/Mail.h"
#include "online/Registration.h"
#include "platform/core/Text1252.h"
#include "tests/online/WebFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Adds a normalised view of the last request so that it can be compared with a fixed expected
// text.
struct WebRequestBytes : WebTest {
    // The request as received, with the port and the locale's languages
    // replaced by a mark.
    std::string lastRequest() const
    {
        // With no request yet the result is empty, and an empty string never equals a request
        // built by post().
        if (web.requests().empty())
            return {};
        QByteArray raw = web.requests().back().raw;
        // Putting a fixed mark in place of the fake server's address makes the Host line match
        // post() whatever port the server got.
        raw.replace(QByteArray::fromStdString(web.address()), "127.0.0.1:PORT");
        // Latin-1 maps each byte to one character, so bytes such as 0xE4 in the body come through
        // the QString round trip unchanged.
        QString text = QString::fromLatin1(raw);
        // Only the value is masked; the Accept-Language header keeps its place, so the header
        // order is still checked.
        text.replace(QRegularExpression("\r\nAccept-Language: [^\r]*\r\n"), "\r\nAccept-Language: LOCALE\r\n");
        return text.toLatin1().toStdString();
    }
};

void registerWith(OnlineWindowLink& online, const std::string& mail)
{
    // Fills the four edits, giving Edit2 and Edit3 the same text, then clicks Button1 to send.
    TRegistration registration;
    registration.HandOnlineWindow(&online);
    registration.ShowRegistration();
    registration.Edit1->setText("Anna");
    registration.Edit2->setText("secret");
    registration.Edit3->setText("secret");
    registration.Edit4->setText(platform::toQString(mail));
    QTest::mouseClick(registration.Button1, Qt::LeftButton);
}

void mailWith(OnlineWindowLink& online, const std::string& text)
{
    TMail mail;
    mail.HandOnlineWindow(&online);
    mail.ShowMail();
    mail.Memo1->setPlainText(platform::toQString(text));
    // The Ok answer is queued before the click, because the click is when a box can appear.
    support::dialogs().answer(platform::BoxAnswer::Ok);
    QTest::mouseClick(mail.Button1, Qt::LeftButton);
}

std::string post(const std::string& target, const std::string& body)
{
    // Builds the expected bytes with the headers in their sent order. Content-Length comes from
    // body.size(), so it is 0 for the registration's empty body.
    return "POST " + target +
        " HTTP/1.1\r\n"
        "Host: 127.0.0.1:PORT\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "Accept-Encoding: identity\r\n"
        "Content-Length: " +
        std::to_string(body.size()) +
        "\r\n"
        "Connection: Keep-Alive\r\n"
        "Accept-Language: LOCALE\r\n"
        "\r\n" +
        body;
}

TEST_F(WebRequestBytes, TheRegistrationAndTheMailGoOutByteForByteAsBefore)
{
    // Every request gets the same reply, so the cases differ only in what goes out.
    web.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply reply;
        reply.body = "c0ffee";
        return reply;
    };
    // In the expected texts a blank becomes %20 rather than '+'. In the mail a newline becomes
    // "!--n--!" and '&' goes out as "%26amp;". In the address, characters such as ~!$'()*,:/?@
    // stay unencoded.
    const struct {
        const char* name;
        std::function<void()> act;
        std::string request;
    } cases[] = {
        {"plain address", [this] { registerWith(online, "anna.berg-1_x@example.org"); },
         post("/email_hash.php?mail=anna.berg-1_x@example.org", "")},
        {"address to encode", [this] { registerWith(online, "Anna+Tag&x=1%25#2 ~!$'()*,:/?@Ex\xE4mple.ORG"); },
         post("/email_hash.php?mail=Anna%2BTag%26x%3D1%2525%232%20~!$'()*,:/?@Ex%E4mple.ORG", "")},
        {"plain mail", [this] { mailWith(online, "Hello"); },
         post("/mail.php", "email=BrimfallAnonymus&username=Tester&inhalt=Hello!--n--!&gesendet=1&")},
        {"log-in name to encode",
         [this] {
             // The login name is replaced for this case only, so the username field needs
             // encoding. It is set back afterwards so later cases see "Tester" again.
             online.loginName = "J&J=1+ \xFC";
             mailWith(online, "x");
             online.loginName = "Tester";
         },
         post("/mail.php", "email=BrimfallAnonymus&username=J%26J%3D1%2B%20%FC&inhalt=x!--n--!&gesendet=1&")},
        {"mail to encode", [this] { mailWith(online, "Hi all & you = +1 #2 50%\n\n\xE4\x80\t\"<>\\[]^`{|}"); },
         post("/mail.php", "email=BrimfallAnonymus&username=Tester&inhalt="
                           "Hi%20all%20%26amp;%20you%20%3D%20%2B1%20%232%2050%25!--n--!!--n--!"
                           "%E4%80%09%22%3C%3E%5C%5B%5D%5E%60%7B%7C%7D!--n--!&gesendet=1&")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = web.requests().size();
        c.act();
        // Each action must send exactly one request. ASSERT stops the case here, so lastRequest
        // never compares an older request.
        ASSERT_EQ(web.requests().size(), before + 1);
        EXPECT_EQ(lastRequest(), c.request);
    }
}

} // namespace
