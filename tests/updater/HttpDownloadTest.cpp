// Updater's downloads against a hostile web server: only a whole body with
// the expected status is taken, within its size cap and its time-out
// without progress; no redirect is followed; the listed path goes out as it
// is, with nothing in it that changes what it asks for (but for its "."
// segments, which the network layer drops).
#include "platform/core/NetModule.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/TestFiles.h"
#include "updater/session/HttpDownload.h"

#include <gtest/gtest.h>

namespace {

using Reply = support::FakeHttpServer::Reply;

// Each test gets its own fake server on a local port, one HTTP client with a downloader over it,
// and a target file path under the temporary folder.
struct HttpDownloadTest : ::testing::Test {
    support::FakeHttpServer server;
    std::unique_ptr<net::HttpClient> network = net::Network().CreateHttpClient(true);
    HttpDownload fetch{*network};
    const std::string path = support::tempFolder() + "download";
    // The address of the fake server, on the port it listens on.
    HostAndPort host{"127.0.0.1", server.port()};
};

TEST_F(HttpDownloadTest, StreamsTheBodyIntoItsFile)
{
    // 3 << 20 is 3145728 bytes of the server's generated pattern, under the 8 << 20 cap, with
    // 30000 ms allowed without progress.
    server.routes["/f"].generatedSize = 3 << 20;
    writeBytes(path, std::string(5 << 20, 'z')); // replaced, not appended to
    fetch.ToFile(HttpAddress(host, "/f"), path, {8 << 20, 30000});
    const std::string got = readBytes(path);
    ASSERT_EQ(got.size(), size_t(3 << 20));
    // Checks the first byte, one in the middle and the last one, 3145727, against the pattern at
    // that offset.
    for (int64_t at : {int64_t(0), int64_t(777777), int64_t((3 << 20) - 1)})
        EXPECT_EQ(got[size_t(at)], support::FakeHttpServer::patternByte(at));
    // With a known length, both the received count and the announced count are 3145728.
    EXPECT_EQ(fetch.Received(), 3 << 20);
    EXPECT_EQ(fetch.Announced(), 3 << 20);
}

TEST_F(HttpDownloadTest, RefusesWhatIsNotTheWholeExpectedBody)
{
    struct Case {
        const char* name;
        Reply reply;
        std::string error;
    };
    // Builds a reply from the default with a 10-byte body and lets each case change it.
    auto reply = [](auto change) {
        Reply r;
        r.body = "0123456789";
        change(r);
        return r;
    };
    // The cap is 1 << 20 bytes and the time-out is 30000 ms; "Truncated" announces 20 bytes but
    // sends the 10-byte body, so 10 of 20 came. An empty error accepts any DownloadError.
    const Case cases[] = {
        {"NotFound", reply([](Reply& r) { r.status = 404, r.reason = "Not Found"; }), "The server answered 404 Not Found."},
        {"ServerError", reply([](Reply& r) { r.status = 500, r.reason = "Internal Server Error"; }),
         "The server answered 500 Internal Server Error."},
        {"Redirect", reply([](Reply& r) { r.status = 301, r.reason = "Moved", r.headers = {{"Location", "/elsewhere"}}; }),
         "The server answered 301 Moved."},
        {"PartialContent", reply([](Reply& r) { r.status = 206, r.reason = "Partial Content"; }),
         "The server answered 206 Partial Content."},
        {"AnnouncedTooLarge", reply([](Reply& r) { r.announcedLength = 1000000000; }),
         "The server announces 1000000000 bytes, more than the 1 MB allowed."},
        {"TooLargeWithoutLength", reply([](Reply& r) { r.generatedSize = 64 << 20, r.announcedLength = -2; }),
         "More than the 1 MB allowed came."},
        {"Truncated", reply([](Reply& r) { r.announcedLength = 20; }), "Only 10 of the 20 bytes announced came."},
        {"ClosesMidFile", reply([](Reply& r) { r.generatedSize = 100000, r.closeAfter = 4000; }),
         "Only 4000 of the 100000 bytes announced came."},
        {"StallsMidFile", reply([](Reply& r) { r.generatedSize = 100000, r.stallAfter = 4000; }),
         "Nothing came for 30 seconds."},
        {"ClosesWithoutReply", reply([](Reply& r) { r.closeWithoutReply = true; }), ""},
        {"Silent", reply([](Reply& r) { r.silent = true; }), "Nothing came for 30 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.routes["/f"] = c.reply;
        // The clock is read before and after, so each refusal must end within the 30000 ms
        // time-out plus 1000 ms.
        const uint64_t before = support::clock().now();
        try {
            fetch.ToFile(HttpAddress(host, "/f"), path, {1 << 20, 30000});
            ADD_FAILURE() << "taken";
        } catch (const DownloadError& e) {
            if (!c.error.empty()) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
        EXPECT_LE(support::clock().now() - before, 31000u);
    }
    // Every request the server saw was for /f, so the Location given by the 301 was never
    // requested.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.target, "/f") << "no redirect is followed";
}

// Each fetch is cut off past 1 MB; if a cut-off fetch kept its connection, later fetches could not
// reach the server and fewer than 10 requests would be seen.
TEST_F(HttpDownloadTest, AFetchCutOffGivesItsConnectionBack)
{
    // More fetches than the network layer keeps connections to one host.
    server.routes["/f"].generatedSize = 64 << 20;
    server.routes["/f"].announcedLength = -2;
    for (int i = 0; i < 10; ++i) {
        try {
            fetch.ToFile(HttpAddress(host, "/f"), path, {1 << 20, 30000});
            ADD_FAILURE() << "taken";
        } catch (const DownloadError& e) {
            EXPECT_EQ(std::string(e.what()), "More than the 1 MB allowed came.") << i;
        }
    }
    EXPECT_EQ(server.requests().size(), 10u);
}

// The 25000 ms wait before the reply stays under the 30000 ms time-out, so the whole body is still
// taken.
TEST_F(HttpDownloadTest, WaitsAsLongAsDataKeepsComing)
{
    Reply slow;
    slow.body = "late but whole";
    slow.delayMs = 25000;
    server.routes["/slow"] = slow;
    EXPECT_EQ(fetch.ToMemory(HttpAddress(host, "/slow"), {1024, 30000}), "late but whole");
}

// '!' goes out as is; space, '?', '#' and '%' are percent-encoded so they stay part of the path,
// and so are a high byte and CR LF, with 0xFC becoming %FC.
TEST_F(HttpDownloadTest, SendsTheListedPathAndNothingThatChangesIt)
{
    struct Case {
        std::string path;
        std::string target;
    } cases[] = {
        {"/Brimfall/Updates/Sounds/Big!Bang.wav", "/Brimfall/Updates/Sounds/Big!Bang.wav"},
        {"/Brimfall/Updates/a b?c#d%e", "/Brimfall/Updates/a%20b%3Fc%23d%25e"},
        {"/Brimfall/Updates/M\xFCsik\r\n.mp3", "/Brimfall/Updates/M%FCsik%0D%0A.mp3"},
    };
    // One handler answers every path with "ok", so only the targets differ between the cases.
    server.handler = [](const support::FakeHttpServer::Request&) {
        Reply r;
        r.body = "ok";
        return r;
    };
    for (const Case& c : cases)
        EXPECT_EQ(fetch.ToMemory(HttpAddress(host, c.path), {1024, 30000}), "ok");
    ASSERT_EQ(server.requests().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(server.requests()[i].target, cases[i].target);
    // The first request also pins the method and three fixed request headers.
    const auto& first = server.requests()[0];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.header("Accept"), "text/html, */*");
    EXPECT_EQ(first.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(first.header("Accept-Encoding"), "identity");

    // A query given apart from the path goes out after a '?' and is not encoded into the path.
    EXPECT_EQ(fetch.ToMemory(HttpAddress(host, "/changelog.php", "version=100"), {1024, 30000, true}), "ok");
    EXPECT_EQ(server.requests().back().target, "/changelog.php?version=100");
}

// The one change the address suffers: the network layer drops "." segments
// from every request's path (a "%2E" as well), and no request option keeps
// them. The address is built with them; what goes out lacks them.
TEST_F(HttpDownloadTest, DotSegmentsAreDroppedByTheNetworkLayer)
{
    const QUrl address = HttpAddress(host, "/Brimfall/Updates/help/./dot.txt");
    EXPECT_EQ(address.path(QUrl::FullyEncoded).toStdString(), "/Brimfall/Updates/help/./dot.txt");
    server.handler = [](const support::FakeHttpServer::Request&) {
        Reply r;
        r.body = "ok";
        return r;
    };
    EXPECT_EQ(fetch.ToMemory(address, {1024, 30000}), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/Brimfall/Updates/help/dot.txt");
}

// The target's parent folder does not exist, so ToFile throws and the server sees no request at
// all.
TEST_F(HttpDownloadTest, AFileThatCannotBeCreatedFailsBeforeAnythingIsAsked)
{
    server.routes["/f"].body = "x";
    EXPECT_THROW(fetch.ToFile(HttpAddress(host, "/f"), support::tempFolder() + "missing/x", {1024, 30000}),
                 DownloadError);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
