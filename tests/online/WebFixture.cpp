/*
 * Gives the web-facing tests their shared pieces: a fake online window that records registration
 * sends or throws a socket error, a decoder and splitter for form bodies, and a fixture that
 * resets the session, points the settings at a web host and reads back the message boxes shown.
 * The fixture's constructor resets the session before it writes the settings, so the fresh session
 * is the one that loads them. Each useWebHost call writes a new settings folder and loads the
 * config from it. boxes and failureBoxes both read the dialogs recorded by the test support.
 */
#include "tests/online/WebFixture.h"

#include "common/game/Config.h"
#include "common/game/Session.h"
#include "platform/core/Errors.h"
#include "tests/support/TestFiles.h"

#include <QTcpServer>

void FakeOnlineWindow::SendRegister(const std::string& userName, const std::string& password,
                                    const std::string& mail, const std::string& reply)
{
    // The throw comes before the push, so a failing send leaves sent as it was.
    if (sendFails)
        throw platform::SocketError(10053, "Software caused connection abort.");
    sent.push_back({userName, password, mail, reply});
}

std::string formDecode(const std::string& encoded)
{
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // In form encoding '+' stands for a space, so a literal plus has to arrive as %2B.
        if (encoded[i] == '+') {
            out += ' ';
        } else if (encoded[i] == '%' && i + 2 < encoded.size() && std::isxdigit(uint8_t(encoded[i + 1])) &&
                   std::isxdigit(uint8_t(encoded[i + 2]))) {
            // Two hex digits become one byte: "%E4" gives stoi("E4", 16) = 228, the char 0xE4. A
            // '%' without two hex digits after it falls to the else branch and is kept as it is.
            out += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits already used; the loop's ++i then passes the last of them.
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> formFields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start < body.size()) {
        // The last field of a body without a trailing '&' ends at the end of the string.
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        std::string field = body.substr(start, end - start);
        // The empty piece between two '&' in a row gives no field.
        if (!field.empty()) {
            size_t equals = field.find('=');
            // A field without '=' keeps its name with an empty value, because substr(0, npos)
            // takes the whole field. Only the first '=' splits, so "a=b=c" gives "a" and "b=c".
            fields.emplace_back(formDecode(field.substr(0, equals)),
                                equals == std::string::npos ? std::string() : formDecode(field.substr(equals + 1)));
        }
        // This steps past the '&'. After the last field, end + 1 exceeds the size and the loop
        // stops, so a trailing '&' adds nothing.
        start = end + 1;
    }
    return fields;
}

WebTest::WebTest()
{
    // Starts from a default Session so that state from an earlier test does not carry over.
    session() = Session{};
    session().ProgramFolder = std::string(BRIMFALL_DIST_DIR) + "/";
    session().Language = "English";
    // The settings name the fake server before any test sends; a test may call useWebHost again to
    // name another host.
    useWebHost(web.address());
}

WebTest::~WebTest() = default;

void WebTest::useWebHost(const std::string& host)
{
    // A folder of its own each time: the settings reader keeps files it read.
    static int made = 0;
    // ++made numbers the folders, so the third call writes to tempFolder() + "ini3/" and never
    // reuses a file the reader kept.
    const std::string folder = support::tempFolder() + "ini" + std::to_string(++made) + "/";
    writeBytes(folder + "Brimfall.ini", "[General]\nWebHost=" + host + "\n");
    LoadConfig(folder);
}

std::vector<std::string> WebTest::boxes() const
{
    std::vector<std::string> shown;
    for (const support::BoxRecord& box : support::dialogs().boxes()) {
        const char* kind = "plain";
        switch (box.kind) {
        case platform::BoxKind::Plain: kind = "plain"; break;
        case platform::BoxKind::Warning: kind = "warning"; break;
        case platform::BoxKind::Error: kind = "error"; break;
        case platform::BoxKind::Information: kind = "information"; break;
        case platform::BoxKind::Confirmation: kind = "confirmation"; break;
        }
        // A box whose type is Error is labelled "default error" whatever its kind, which tells it
        // apart from a box of kind Error.
        shown.push_back(std::string(box.type == support::BoxRecord::Error ? "default error" : kind) + ": " + box.text);
    }
    return shown;
}

std::string WebTest::unreachableHost()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe leaves that port with nothing
    // listening.
    probe.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = probe.serverPort();
    probe.close();
    return "127.0.0.1:" + std::to_string(port);
}

int failureBoxes()
{
    int count = 0;
    // rfind from position 0 only tests a prefix, so a box counts only when its text starts with
    // "Error raised: ".
    for (const support::BoxRecord& box : support::dialogs().boxes())
        if (box.text.rfind("Error raised: ", 0) == 0)
            ++count;
    return count;
}
