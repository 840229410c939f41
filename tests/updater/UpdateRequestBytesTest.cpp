// What the web host and the update host receive from Updater, byte for
// byte: the changelog, each listed file and the release's signature, with
// the request line and the headers in their order. Only the port of the
// Host line and the languages that the network layer takes from the
// system's locale are put aside. And every byte of a listed name as it
// goes out in the address.
#include "tests/updater/UpdaterFixture.h"

#include <QRegularExpression>
#include <cstdio>
#include <iterator>

namespace updater_test {
namespace {

// The request as received, with the port and the locale's languages
// replaced by a mark.
std::string normalised(const support::FakeHttpServer& server, const support::FakeHttpServer::Request& request)
{
    QByteArray raw = request.raw;
    raw.replace(QByteArray::fromStdString(server.address()), "127.0.0.1:PORT");
    QString text = QString::fromLatin1(raw);
    text.replace(QRegularExpression("\r\nAccept-Language: [^\r]*\r\n"), "\r\nAccept-Language: LOCALE\r\n");
    return text.toLatin1().toStdString();
}

std::string get(const std::string& target)
{
    return "GET " + target +
        " HTTP/1.1\r\n"
        "Host: 127.0.0.1:PORT\r\n"
        "Accept: text/html, */*\r\n"
        "Accept-Encoding: identity\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "Connection: Keep-Alive\r\n"
        "Accept-Language: LOCALE\r\n"
        "\r\n";
}

TEST_F(UpdaterFixture, TheChangelogTheFilesAndTheSignatureAreAskedForByteForByteAsBefore)
{
    Release r;
    r.modeLine = "PART";
    r.files = {{"Brimfall", "the game"},
               {"Sounds/Big!Bang.wav", "RIFF"},
               {"lang/Music a+b&c=d;e,f'g(h)i*j$k@l:m~n%o#p?q[r]s.lng", "text"}};
    serve(r);
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); })) << status();

    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(normalised(web, web.requests()[0]), get("/changelog.php?version=" + std::to_string(kInstalled)));
    const std::string expected[] = {
        get("/Brimfall/Updates/Brimfall"),
        get("/Brimfall/Updates/Sounds/Big!Bang.wav"),
        get("/Brimfall/Updates/lang/Music%20a+b&c=d;e,f'g(h)i*j$k@l:m~n%25o%23p%3Fq%5Br%5Ds.lng"),
        get("/Brimfall/Updates/release-" + std::to_string(kNewer) + ".sig"),
    };
    ASSERT_EQ(updates.requests().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(normalised(updates, updates.requests()[i]), expected[i]) << i;
}

// Letters, digits, "-._~" and "!$&'()*+,;=:@/" go out as they are; every
// other byte as "%" and two upper-case hexadecimal digits.
TEST(UpdateAddress, EveryByteOfAListedNameAsItGoesOut)
{
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/";
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", b);
        const std::string path = HttpAddress({"127.0.0.1", 80}, "/a" + byte + "b").path(QUrl::FullyEncoded).toStdString();
        EXPECT_EQ(path, "/a" + (kept.find(char(b)) != std::string::npos ? byte : std::string(escaped)) + "b") << b;
    }
    EXPECT_EQ(HttpAddress({"127.0.0.1", 80}, "/changelog.php", "version=100").toEncoded().toStdString(),
              "http://127.0.0.1:80/changelog.php?version=100");
}

} // namespace
} // namespace updater_test
