// The form post: what reaches the web host, the failures (each one box),
// the cap on the reply, and the program going on while it waits.
#include "online/PostForm.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "tests/online/WebFixture.h"

#include "platform/core/NetModule.h"

#include <gtest/gtest.h>

namespace {

using support::FakeHttpServer;

// Tests PostForm against a local fake web host. Each test sets a route's reply and calls PostForm
// through a component made the way the windows make theirs. It then checks what the host received,
// the PostResult, the boxes recorded by the fake dialogs and the time passed on the test clock.
// The failures run through one table, which resets the dialogs and points at a host for each case.
// The other tests cover the empty form, a null component, the cap on the reply, events still
// running during the wait, and the program ending mid-wait.
struct PostFormTest : WebTest {
    // Made as the windows make theirs, through the network module.
    std::unique_ptr<net::HttpClient> component;
    // Fields initialise in declaration order, so component already exists when HttpComponent
    // receives it by reference; declaring http first would hand over an unconstructed unique_ptr.
    net::HttpClient* http = HttpComponent(component);
};

TEST_F(PostFormTest, TheFormReachesTheWebHostWithItsHeaders)
{
    web.routes["/form.php?x=1"].body = "the reply";
    const PostResult result = PostForm(http, WebHostUrl("/form.php?x=1"), {"a=1", "b=x%26y"});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, "the reply");
    ASSERT_EQ(web.requests().size(), 1u);
    const FakeHttpServer::Request& request = web.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/form.php?x=1");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Accept"), "text/html, */*");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(request.header("Host"), web.address());
    // Every field is followed by '&', the last one too, so {"a=1", "b=x%26y"} becomes
    // "a=1&b=x%26y&"; the already-encoded %26 passes through unchanged.
    EXPECT_EQ(request.body.toStdString(), "a=1&b=x%26y&");
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(PostFormTest, AnEmptyFieldListPostsAnEmptyBody)
{
    web.routes["/empty"].body = "";
    const PostResult result = PostForm(http, WebHostUrl("/empty"), {});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, "");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests()[0].method, "POST");
    // No fields gives a zero-length body, not a missing one: Content-Length is still sent, as "0".
    EXPECT_EQ(web.requests()[0].header("Content-Length"), "0");
    EXPECT_TRUE(web.requests()[0].body.isEmpty());
}

TEST_F(PostFormTest, WithoutAnHttpComponentNothingHappens)
{
    // A null component gives ok=false before any request is made or any box is shown.
    const PostResult result = PostForm(nullptr, WebHostUrl("/x"), {"a=1"});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(web.requests().empty());
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(PostFormTest, EachFailureShowsOneBoxAndGivesNoBody)
{
    FakeHttpServer::Reply notFound;
    notFound.status = 404, notFound.reason = "Not Found", notFound.body = "no such page";
    FakeHttpServer::Reply serverError;
    serverError.status = 500, serverError.reason = "Internal Server Error", serverError.body = "broken";
    FakeHttpServer::Reply slow;
    // The delay is 5 s past the post time-out, so the read time-out fires first and the case must
    // have waited at least kPostTimeoutMs.
    slow.delayMs = kPostTimeoutMs + 5000, slow.body = "late";
    FakeHttpServer::Reply hangUp;
    hangUp.closeWithoutReply = true;
    FakeHttpServer::Reply moved;
    moved.status = 302, moved.reason = "Found", moved.headers = {{"Location", "/elsewhere"}};
    FakeHttpServer::Reply hostileReason;
    // A 500-character reason followed by a control byte and markup; the expected text keeps only
    // 80 'x' after "403 ", so the shown reason is cut to 80 characters and the trailing bytes
    // never reach the box.
    hostileReason.status = 403, hostileReason.reason = std::string(500, 'x') + "\x01<b>";

    const struct {
        const char* name;
        std::string host;
        FakeHttpServer::Reply reply;
        std::string message; // empty: any
        uint64_t waitedAtLeast;
    } cases[] = {
        {"unreachable", unreachableHost(), {}, "Error raised: Connection refused", 0},
        {"404", "", notFound, "Error raised: HTTP/1.1 404 Not Found", 0},
        {"500", "", serverError, "Error raised: HTTP/1.1 500 Internal Server Error", 0},
        {"slow", "", slow, "Error raised: Read timed out.", kPostTimeoutMs},
        {"hang-up", "", hangUp, "", 0},
        {"redirect", "", moved, "Error raised: HTTP/1.1 302 Found", 0},
        {"hostile reason", "", hostileReason, "Error raised: HTTP/1.1 403 " + std::string(80, 'x'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes from earlier cases so that the one-box check counts only this case.
        support::dialogs().reset();
        // An empty host in the table means the fake server itself; only the unreachable case
        // points somewhere else.
        useWebHost(c.host.empty() ? web.address() : c.host);
        web.routes["/post"] = c.reply;
        // Queues Ok for the single box the failure shows, so PostForm can return.
        support::dialogs().answer(platform::BoxAnswer::Ok);
        const uint64_t start = support::clock().now();
        const PostResult result = PostForm(http, WebHostUrl("/post"), {"a=1"});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.body, "");
        ASSERT_EQ(support::dialogs().boxes().size(), 1u);
        EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Plain);
        // The hang-up case has no fixed text, so it only checks that failureBoxes() counts exactly
        // one.
        if (!c.message.empty())
            EXPECT_EQ(support::dialogs().boxes()[0].text, c.message);
        else
            EXPECT_EQ(failureBoxes(), 1);
        // Every case must end within 100 ms past the post time-out on the test clock, and the slow
        // case must also have used up the whole time-out.
        EXPECT_GE(support::clock().now() - start, c.waitedAtLeast);
        EXPECT_LE(support::clock().now() - start, uint64_t(kPostTimeoutMs) + 100);
    }
    // The redirect was not followed.
    for (const auto& request : web.requests())
        EXPECT_NE(request.target, "/elsewhere");
}

TEST_F(PostFormTest, AHugeReplyIsCutOffAndNotHeldInMemory)
{
    FakeHttpServer::Reply huge;
    // Far more than could pass in the moments the test looks on, however
    // busy the machine is.
    huge.generatedSize = int64_t(1) << 30;
    web.routes["/huge"] = huge;
    const PostResult result = PostForm(http, WebHostUrl("/huge"), {});
    EXPECT_TRUE(result.ok);
    // The body is cut to exactly kMaxReplyBytes; every 997th byte is compared with the server's
    // pattern at that offset.
    ASSERT_EQ(result.body.size(), kMaxReplyBytes);
    for (size_t i = 0; i < result.body.size(); i += 997)
        ASSERT_EQ(result.body[i], FakeHttpServer::patternByte(int64_t(i))) << i;
    // The transfer ended: far from all of it was sent.
    support::clock().pumpUntil([] { return false; }, 100);
    // After 100 ms more of pumping with a condition that is never true, far less than the 1 GiB
    // generated must have been sent, so the transfer was stopped once the cap was reached.
    EXPECT_LT(web.bytesSent(), int64_t(1) << 30);
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(PostFormTest, TimersAndSocketsGoOnWhileAPostWaits)
{
    FakeHttpServer::Reply late;
    late.delayMs = 2000, late.body = "done";
    web.routes["/late"] = late;
    int ticks = 0;
    // It ticks every 250 ms and the reply takes 2000 ms, which gives about eight ticks; at least 7
    // are required to show timers ran during the wait.
    platform::Timer poll(250);
    poll.OnTimer = [&] { ++ticks; };
    poll.setEnabled(true);
    // A second web host answers a post made from inside the wait.
    FakeHttpServer other;
    other.routes["/inner"].body = "inner";
    std::string inner;
    platform::Timer nested(500);
    // Fires at 500 ms and disables itself first so it runs only once, then posts to a second host
    // from inside the outer wait; the nested post must finish.
    nested.OnTimer = [&] {
        nested.setEnabled(false);
        std::unique_ptr<net::HttpClient> innerHttp;
        // innerHttp is a local, so the inner component lives only for this one post.
        inner = PostForm(HttpComponent(innerHttp), "http://" + other.address() + "/inner", {}).body;
    };
    nested.setEnabled(true);

    const PostResult result = PostForm(http, WebHostUrl("/late"), {});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.body, "done");
    EXPECT_GE(ticks, 7);
    EXPECT_EQ(inner, "inner");
}

TEST_F(PostFormTest, WhenTheProgramEndsDuringTheWaitNothingIsShown)
{
    FakeHttpServer::Reply late;
    late.delayMs = 5000;
    web.routes["/late"] = late;
    platform::Timer end(1000);
    // Ends the program at 1000 ms, while the 5000 ms reply is still pending.
    end.OnTimer = [] { platform::terminateApplication(); };
    end.setEnabled(true);
    const PostResult result = PostForm(http, WebHostUrl("/late"), {});
    // Cleared right after PostForm returns so that the terminated state does not carry into later
    // tests.
    platform::resetTerminated();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

} // namespace
