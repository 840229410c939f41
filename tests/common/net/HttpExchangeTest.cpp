// The bounded HTTP exchange against a hostile web server: what each way of
// answering badly ends as, with the cap ending the transfer or cutting the
// body; a store that refuses; and the program or the network component
// going away during the wait.
#include "common/net/HttpExchange.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/NetModule.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/DeadPorts.h"
#include "tests/support/FakeHttpServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Failure = HttpExchange::Failure;
using Reply = support::FakeHttpServer::Reply;

// host is built from server.port(), so server has to stay declared above it, as members are
// initialised in declaration order; body gathers what the store callback was handed, to be checked
// against the outcome's count.
struct HttpExchangeTest : ::testing::Test {
    support::FakeHttpServer server;
    std::unique_ptr<net::HttpClient> network = net::Network().CreateHttpClient(true);
    HostAndPort host{"127.0.0.1", server.port()};
    QByteArray body;

    // Runs one Get of "/f" through a fresh HttpExchange over the shared client; the store appends
    // each piece to body and returns an empty text, which counts as stored, while a non-empty text
    // refuses the piece.
    HttpExchange::Outcome get(const HttpExchange::Limits& limits, const HostAndPort& at)
    {
        body.clear();
        HttpExchange exchange(*network);
        return exchange.Get(HttpAddress(at, "/f"), limits, [this](const QByteArray& piece) {
            body += piece;
            return std::string();
        });
    }
};

// Every case caps at 1024 bytes and accepts only status 200, so 404 and 302 end as Refused; a
// stallMs or totalMs of 0 leaves that limit off, as the case with only a whole-answer time-out
// shows.
HttpExchange::Limits limits(bool cutAtCap, uint32_t stallMs, uint32_t totalMs)
{
    HttpExchange::Limits l;
    l.maxBytes = 1024;
    l.cutAtCap = cutAtCap;
    l.stallMs = stallMs;
    l.totalMs = totalMs;
    l.acceptStatus = [](int status) { return status == 200; };
    return l;
}

// Starts every reply from a ten-byte body, so a whole answer hands exactly 10 bytes to the store,
// and lets the captureless lambda alter the rest.
Reply reply(void (*change)(Reply&))
{
    Reply r;
    r.body = "0123456789";
    change(r);
    return r;
}

TEST_F(HttpExchangeTest, EachBadAnswerEndsAsItsOwnFailureWithinItsBounds)
{
    // An answer that ends the exchange at once ends it well before the
    // 3000 ms stall limit; a slow first request (the network set up, a
    // sanitizer build) may take a second of the program's clock.
    constexpr uint64_t kAtOnce = 2500;
    // A loopback port on which the connect is refused, for the "unreachable" case.
    support::RefusingPort refusing;
    // received is what reached the store, waitedAtMost the bound on the program's clock, elsewhere
    // sends the request to the refusing port. With the cut allowed, an announced length over the
    // cap still passes the 10 bytes and then ends as Truncated, and a 64 MiB body ends without
    // failure at exactly 1024 bytes; without it, both end before any byte is stored.
    const struct {
        const char* name;
        Reply reply;
        HttpExchange::Limits limits;
        Failure failure;
        int64_t received;
        uint64_t waitedAtMost; // well short of the next limit
        bool elsewhere = false;
    } cases[] = {
        {"whole", reply([](Reply&) {}), limits(false, 3000, 0), Failure::None, 10, kAtOnce},
        {"refused status", reply([](Reply& r) { r.status = 404, r.reason = "Not Found"; }), limits(false, 3000, 0),
         Failure::Refused, 0, kAtOnce},
        {"redirect", reply([](Reply& r) { r.status = 302, r.reason = "Found", r.headers = {{"Location", "/x"}}; }),
         limits(false, 3000, 0), Failure::Refused, 0, kAtOnce},
        {"announced too large", reply([](Reply& r) { r.announcedLength = 1000000; }), limits(false, 3000, 0),
         Failure::AnnouncedTooLarge, 0, kAtOnce},
        {"announced too large, cut", reply([](Reply& r) { r.announcedLength = 1000000; }), limits(true, 3000, 0),
         Failure::Truncated, 10, kAtOnce},
        {"too large", reply([](Reply& r) { r.generatedSize = 64 << 20, r.announcedLength = -2; }),
         limits(false, 3000, 0), Failure::TooLarge, 0, kAtOnce},
        {"too large, cut", reply([](Reply& r) { r.generatedSize = 64 << 20, r.announcedLength = -2; }),
         limits(true, 3000, 0), Failure::None, 1024, kAtOnce},
        {"truncated", reply([](Reply& r) { r.announcedLength = 20; }), limits(false, 3000, 0), Failure::Truncated, 10,
         kAtOnce},
        {"stalls", reply([](Reply& r) { r.generatedSize = 1000, r.stallAfter = 400; }), limits(false, 3000, 0),
         Failure::Stalled, 400, 4000},
        {"stalls, only a whole-answer time-out", reply([](Reply& r) { r.generatedSize = 1000, r.stallAfter = 400; }),
         limits(true, 0, 1500), Failure::TimedOut, 400, 1600},
        {"answers after the whole-answer time-out", reply([](Reply& r) { r.delayMs = 2000; }),
         limits(true, 3000, 1000), Failure::TimedOut, 0, 1100},
        {"silent", reply([](Reply& r) { r.silent = true; }), limits(false, 3000, 0), Failure::Stalled, 0, 4000},
        {"hangs up", reply([](Reply& r) { r.closeWithoutReply = true; }), limits(false, 3000, 0),
         Failure::NetworkError, 0, kAtOnce},
        {"unreachable", {}, limits(false, 3000, 0), Failure::NetworkError, 0, kAtOnce, true},
    };
    // Every case goes through the one route "/f"; only its reply changes. The stall cases stop
    // after 400 of 1000 bytes, so 400 are stored before the 3000 ms stall limit or the 1500 ms
    // whole-answer limit ends them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.routes["/f"] = c.reply;
        const uint64_t start = support::clock().now();
        const HttpExchange::Outcome o = get(c.limits, c.elsewhere ? HostAndPort{"127.0.0.1", refusing.port()} : host);
        EXPECT_EQ(o.failure, c.failure);
        EXPECT_EQ(o.received, c.received);
        EXPECT_EQ(body.size(), c.received);
        // cutOff is expected exactly when cutting was allowed and the whole cap arrived: "too
        // large, cut" stores 1024, equal to maxBytes, so it is set, while "announced too large,
        // cut" stores only 10 and it is not.
        EXPECT_EQ(o.cutOff, c.limits.cutAtCap && c.received == c.limits.maxBytes);
        EXPECT_LE(support::clock().now() - start, c.waitedAtMost);
        // Only these two failures are expected to carry the network layer's text.
        if (c.failure == Failure::NetworkError || c.failure == Failure::Truncated) {
            EXPECT_FALSE(o.networkError.empty());
        }
    }
    for (const auto& request : server.requests())
        EXPECT_EQ(request.target, "/f") << "no redirect is followed";
    // Two cases generate 64 MiB each, so fewer than 8 MiB sent in all shows those transfers were
    // stopped early.
    EXPECT_LT(server.bytesSent(), int64_t(8) << 20) << "a body over the cap is not read to its end";
}

TEST_F(HttpExchangeTest, TheStatusLineIsKeptOnlyAsFarAsItIsPrintable)
{
    // A 500-character reason, followed by a control byte and markup.
    server.routes["/f"] = reply([](Reply& r) { r.status = 403, r.reason = std::string(500, 'x') + "\x01<b>"; });
    const HttpExchange::Outcome o = get(limits(false, 30000, 0), host);
    EXPECT_EQ(o.failure, Failure::Refused);
    EXPECT_EQ(o.status, 403);
    // Only the first 80 of the 500 'x' remain.
    EXPECT_EQ(o.reason, std::string(80, 'x'));
}

TEST_F(HttpExchangeTest, AStoreThatRefusesEndsTheTransfer)
{
    Reply big;
    big.generatedSize = 64 << 20;
    server.routes["/f"] = big;
    HttpExchange::Limits l = limits(false, 30000, 0);
    // A 1 GiB cap lets the 64 MiB body through, so only the store's refusal can end the transfer.
    l.maxBytes = int64_t(1) << 30;
    HttpExchange exchange(*network);
    int pieces = 0;
    const HttpExchange::Outcome o = exchange.Get(HttpAddress(host, "/f"), l, [&](const QByteArray&) {
        ++pieces;
        return std::string("the disk is full");
    });
    EXPECT_EQ(o.failure, Failure::NotStored);
    EXPECT_EQ(o.storeError, "the disk is full");
    // Refusing the first piece stops every further call to the store.
    EXPECT_EQ(pieces, 1);
    // A further turn of the event loop, so bytes still on their way would show in the server's
    // count.
    support::clock().pumpUntil([] { return false; }, 100);
    EXPECT_LT(server.bytesSent(), int64_t(64) << 20);
}

TEST_F(HttpExchangeTest, TheProgramEndingOrTheNetworkComponentGoingAwayAbandonsTheWait)
{
    Reply late;
    late.delayMs = 5000;
    late.body = "late";
    server.routes["/f"] = late;

    // Fires after 1000 ms, while the get below waits for the answer held back 5000 ms.
    platform::Timer end(1000);
    end.OnTimer = [&] {
        // Disabled first so it fires only once.
        end.setEnabled(false);
        platform::terminateApplication();
    };
    end.setEnabled(true);
    EXPECT_EQ(get(limits(false, 30000, 0), host).failure, Failure::Abandoned);
    // Cleared so the waits that follow are not ended at once by the earlier termination.
    platform::resetTerminated();

    // The window that owns the component is freed while it waits.
    platform::Timer freeIt(1000);
    freeIt.OnTimer = [&] {
        freeIt.setEnabled(false);
        // Frees the client the exchange below holds by reference, 1000 ms into its wait.
        network.reset();
    };
    freeIt.setEnabled(true);
    HttpExchange exchange(*network);
    const HttpExchange::Outcome o =
        exchange.PostForm(HttpAddress(host, "/f"), "a=1&", limits(true, 0, 15000), [](const QByteArray&) {
            return std::string();
        });
    EXPECT_EQ(o.failure, Failure::Abandoned);
}

} // namespace
