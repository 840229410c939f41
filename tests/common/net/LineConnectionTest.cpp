// The line connection against a fake peer on loopback: framing, limits,
// the close after the last lines, connect failures, and the wait that keeps
// the program running.
#include "common/net/LineConnection.h"
#include "platform/netqt/QtNetBackend.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Errors.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/DeadPorts.h"
#include "tests/support/FakeGameServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// server is the peer on loopback; link is the connection under test, which each test points at a
// port itself.
struct LineConnectionTest : ::testing::Test {
    support::FakeGameServer server;
    LineConnection link;

    void connectLink()
    {
        link.Host = "127.0.0.1";
        link.Port = server.port();
        // The connect may wait up to 10000 ms of the program's clock.
        link.Connect(10000);
        ASSERT_TRUE(link.Connected());
        // The server must have accepted the client, so that client index 0 exists for the sends
        // and checks below.
        ASSERT_TRUE(server.waitForClients(1));
    }

    // Reads until a line comes or the real time runs out (loopback needs a
    // few rounds of the event loop).
    std::string readLine()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            // ReadLn gives the empty text after its 10 ms wait when no line is complete, so an
            // empty line from the peer cannot be told apart here.
            std::string line = link.ReadLn(10);
            if (!line.empty())
                return line;
        }
        return {};
    }
};

TEST_F(LineConnectionTest, WritesEachLineWithCrLfAndNothingInsideItThatBreaksIt)
{
    connectLink();
    // The CR and LF inside the text are dropped, not turned into a line break; the empty line
    // still goes out as a line, and the high bytes pass unchanged.
    link.WriteLn("HIGHSCORE A;name\r\nQUIT");
    link.WriteLn("");
    link.WriteLn("CHAT \xE4\xA7");
    ASSERT_TRUE(server.waitForLines(0, 3));
    EXPECT_EQ(server.received(0), (std::vector<std::string>{"HIGHSCORE A;nameQUIT", "", "CHAT \xE4\xA7"}));
}

TEST_F(LineConnectionTest, WritesNothingWhileNotConnected)
{
    link.WriteLn("LOGIN x;y"); // no socket yet: no error either
    connectLink();
    // Disconnected before the second write; the server must see no line at all within 100 ms.
    link.Disconnect();
    link.WriteLn("QUIT");
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(server.waitForLines(0, 1, 100));
}

// sent is written in one go; lines are what TakeLine must hand out, in order.
struct FramingCase {
    const char* name;
    std::string sent;
    std::vector<std::string> lines;
};

class Framing : public LineConnectionTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, ReadsLinesAsTheyEnd)
{
    connectLink();
    server.sendRaw(0, QByteArray::fromStdString(GetParam().sent));
    std::vector<std::string> got;
    QElapsedTimer t;
    t.start();
    // TakeLine returns false while no line is complete; a 10 ms wait then lets the socket deliver,
    // for up to 2000 ms of real time.
    while (got.size() < GetParam().lines.size() && t.elapsed() < 2000) {
        std::string line;
        if (link.TakeLine(line))
            got.push_back(line);
        else
            support::clock().waitUntil([] { return false; }, 10);
    }
    EXPECT_EQ(got, GetParam().lines);
    std::string rest;
    // Nothing else may be complete: in PartialLineKept the text after the last line end stays in
    // the buffer without being handed out.
    EXPECT_FALSE(link.TakeLine(rest)) << "unexpected " << rest;
}

// Only the CR right before the LF goes, so "END\r\r\n" keeps one CR. A line of 16383 bytes and a
// CR, or of 16384 bytes without one, is still taken whole.
INSTANTIATE_TEST_SUITE_P(
    LineConnection, Framing,
    ::testing::Values(FramingCase{"CrLf", "GAMES 1,2\r\nNEWS a|b\r\n", {"GAMES 1,2", "NEWS a|b"}},
                      FramingCase{"LfOnly", "LOCKED\n", {"LOCKED"}},
                      FramingCase{"CrCrLf", "END\r\r\n", {"END\r"}},
                      FramingCase{"EmptyLine", "\r\nX\r\n", {"", "X"}},
                      FramingCase{"PartialLineKept", "PART\r\nSounds/a", {"PART"}},
                      FramingCase{"LongestLine", std::string(16383, 'a') + "\r\n", {std::string(16383, 'a')}},
                      FramingCase{"LongestLineWithoutCr", std::string(16384, 'b') + "\n", {std::string(16384, 'b')}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LineConnectionTest, APartialLineIsCompletedByALaterWrite)
{
    connectLink();
    // The line comes in two writes; the first part waits in the buffer until the rest completes
    // it.
    server.sendSplit(0, "Current version is 101\r\n", 9);
    EXPECT_EQ(readLine(), "Current version is 101");
}

TEST_F(LineConnectionTest, AReadWithoutALineGivesTheEmptyTextAfterItsWait)
{
    connectLink();
    uint64_t before = support::clock().now();
    EXPECT_EQ(link.ReadLn(10), "");
    // The wait takes exactly its 10 ms of the program's clock and leaves the link connected.
    EXPECT_EQ(support::clock().now() - before, 10u);
    EXPECT_TRUE(link.Connected());
}

struct LimitCase {
    const char* name;
    std::string sent;
};

class Limits : public LineConnectionTest, public ::testing::WithParamInterface<LimitCase> {};

// notices counts OnDisconnected calls, which must come exactly once, at the failure and not again
// at the read after it.
TEST_P(Limits, GiveTheLinkUpOnceAndReportIt)
{
    connectLink();
    int notices = 0;
    link.OnDisconnected = [&] { ++notices; };
    server.sendRaw(0, QByteArray::fromStdString(GetParam().sent));
    bool failed = false;
    QElapsedTimer t;
    t.start();
    while (!failed && t.elapsed() < 3000) {
        try {
            link.ReadLn(10);
        } catch (const platform::LineLimitExceeded&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(link.Connected());
    // Once given up, the link answers the next read with a NetError.
    EXPECT_THROW(link.ReadLn(10), platform::NetError);
    EXPECT_EQ(notices, 1);
    // Nothing stays buffered once the link is given up.
    EXPECT_LE(link.Pending(), size_t(0));
}

// 16385 bytes before the CR are one too many, 20000 bytes with no line end at all also pass the
// limit, and 3 MiB in one go are more than the connection keeps waiting.
INSTANTIATE_TEST_SUITE_P(
    LineConnection, Limits,
    ::testing::Values(LimitCase{"LineOneOverTheLimit", std::string(16385, 'x') + "\r\n"},
                      LimitCase{"LineOverTheLimitWithoutLf", std::string(20000, 'y')},
                      LimitCase{"MoreThanTheConnectionKeeps", std::string(3 << 20, 'z')}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LineConnectionTest, LinesBeforeTheCloseAreReadFirstThenTheCloseIsReportedOnce)
{
    connectLink();
    int notices = 0;
    link.OnDisconnected = [&] { ++notices; };
    server.sendLine(0, "HSADDED 1;a;b");
    server.sendLine(0, "END 0");
    server.close(0);
    ASSERT_TRUE(server.waitForClose(0));
    // A further 20 ms gives the close time to arrive before the reads; the link must still hand
    // out both lines first.
    support::clock().waitUntil([] { return false; }, 20);
    EXPECT_EQ(link.ReadLn(10), "HSADDED 1;a;b");
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(link.ReadLn(10), "END 0");
    // Still connected after the last line: the close is only reported by the read that finds
    // nothing left.
    EXPECT_TRUE(link.Connected());
    EXPECT_THROW(link.ReadLn(10), platform::ConnectionClosed);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(link.Connected());
}

// Lines of every length, empty ones among them, numbered so that a lost,
// doubled or reordered line shows.
std::vector<std::string> numberedLines(size_t bytes)
{
    std::vector<std::string> lines;
    size_t total = 0;
    for (size_t i = 0; total < bytes; ++i) {
        std::string line = i % 7 == 3 ? std::string() : std::to_string(i) + std::string(i % 2003, 'a' + char(i % 26));
        total += line.size() + 2;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    // Each line ends in CRLF, as the peer sends it.
    std::string all;
    for (const std::string& line : lines)
        all += line + "\r\n";
    return all;
}

TEST_F(LineConnectionTest, MuchThatArrivesAtOnceIsReadLineByLineInOrderAndTheCloseAfterIt)
{
    connectLink();
    int notices = 0;
    link.OnDisconnected = [&] { ++notices; };
    // Several pieces of what the connection takes at a time, a line across
    // each border between them.
    const std::vector<std::string> sent = numberedLines(5 * LineConnection::PullPiece);
    const std::string all = joined(sent);
    server.sendRaw(0, QByteArray::fromStdString(all));
    server.close(0);
    ASSERT_TRUE(server.waitForClose(0));
    // All bytes, line ends included, have to be buffered before the lines are taken.
    ASSERT_TRUE(support::clock().pumpUntil([&] { return link.Pending() == all.size(); }));
    // Every line is read before the close, which the connection may see a
    // turn of the event loop after the last byte.
    std::vector<std::string> got;
    std::string line;
    bool closed = false;
    // Takes every complete line each round; ConnectionClosed comes only once no line is left,
    // which ends the pump.
    support::clock().pumpUntil([&] {
        try {
            while (link.TakeLine(line))
                got.push_back(line);
        } catch (const platform::ConnectionClosed&) {
            closed = true;
        }
        return closed;
    });
    EXPECT_TRUE(closed) << "the close was not reported";
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "a line was lost, doubled or moved";
    // One notice, for the close.
    EXPECT_EQ(notices, 1);
}

TEST_F(LineConnectionTest, TheCapCountsOnlyWhatHasNotBeenReadYet)
{
    connectLink();
    // 1000 bytes with the CRLF, so the byte counts below are line counts times 1000.
    const std::string line = std::string(998, 'h') + "\r\n";
    auto send = [&](size_t lines) {
        std::string all;
        for (size_t i = 0; i < lines; ++i)
            all += line;
        server.sendRaw(0, QByteArray::fromStdString(all));
        return all.size();
    };
    // Three quarters of the cap, then most of it read, then as much again.
    size_t waiting = send(LineConnection::MaxPending * 3 / 4 / line.size());
    ASSERT_TRUE(support::clock().pumpUntil([&] { return link.Pending() == waiting; }));
    std::string taken;
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(link.TakeLine(taken));
    // The 600 lines taken remove 600000 bytes from what waits.
    waiting -= 600 * line.size();
    waiting += send(LineConnection::MaxPending * 3 / 4 / line.size());
    ASSERT_TRUE(support::clock().pumpUntil([&] { return link.Pending() == waiting; }));
    size_t read = 0;
    while (link.TakeLine(taken))
        ++read;
    // What waited was whole lines only, so it is exactly the lines read times 1000.
    EXPECT_EQ(read * line.size(), waiting);
    EXPECT_TRUE(link.Connected());
    // Past the cap the link goes. Twice the cap, so that the one line taken
    // per turn below cannot keep what waits under it, however slow the turns.
    send(2 * LineConnection::MaxPending / line.size());
    // One line is taken per round while the peer keeps sending; the pump ends once the cap throws.
    EXPECT_TRUE(support::clock().pumpUntil([&] {
        try {
            link.TakeLine(taken);
        } catch (const platform::LineLimitExceeded&) {
            return true;
        }
        return false;
    }));
}

TEST_F(LineConnectionTest, AResetIsALostLink)
{
    connectLink();
    server.sendLine(0, "LOCKED");
    // A reset right after the line; the line already sent must still be read.
    server.reset(0);
    EXPECT_EQ(readLine(), "LOCKED");
    bool lost = false;
    // Up to 100 reads of 10 ms, until the reset shows as a NetError.
    for (int i = 0; i < 100 && !lost; ++i) {
        try {
            link.ReadLn(10);
        } catch (const platform::NetError&) {
            lost = true;
        }
    }
    EXPECT_TRUE(lost);
    EXPECT_FALSE(link.Connected());
}

TEST_F(LineConnectionTest, ARefusedConnectIsASocketError)
{
    support::RefusingPort refusing;
    // A port of 0 would mean no refusing port was set up.
    ASSERT_NE(refusing.port(), 0);
    link.Host = "127.0.0.1";
    link.Port = refusing.port();
    try {
        link.Connect(10000);
        FAIL() << "connected";
    } catch (const platform::SocketError& e) {
        EXPECT_EQ(e.Code, 10061);
    }
    EXPECT_FALSE(link.Connected());
}

TEST_F(LineConnectionTest, AnInvalidHostNameIsASocketError)
{
    link.Host = "no..such..host";
    link.Port = 3311;
    try {
        link.Connect(10000);
        FAIL() << "connected";
    } catch (const platform::SocketError& e) {
        EXPECT_EQ(e.Code, 11001);
    }
}

TEST_F(LineConnectionTest, AConnectThatIsNotAnsweredTimesOutOnTheProgramsClock)
{
    support::UnansweredPort hole;
    link.Host = "127.0.0.1";
    link.Port = hole.port();
    // Ticks every 250 ms of the program's clock: over the 10000 ms connect wait that is 10000 /
    // 250 = 40 ticks.
    platform::Timer other(250);
    int ticks = 0;
    other.OnTimer = [&] { ++ticks; };
    other.setEnabled(true);
    uint64_t before = support::clock().now();
    EXPECT_THROW(link.Connect(10000), platform::ConnectTimeout);
    // The time-out takes the whole 10000 ms passed to Connect, counted on the program's clock.
    EXPECT_EQ(support::clock().now() - before, 10000u);
    EXPECT_EQ(ticks, 40) << "timers go on during the wait";
    EXPECT_FALSE(link.Connected());
}

TEST_F(LineConnectionTest, AConnectionFreedDuringItsConnectIsLeftAlone)
{
    support::UnansweredPort hole;
    auto owned = std::make_unique<LineConnection>();
    owned->Host = "127.0.0.1";
    owned->Port = hole.port();
    platform::Timer release(500);
    // Frees the link 500 ms into its connect, while Connect still runs on it.
    release.OnTimer = [&] { owned.reset(); };
    release.setEnabled(true);
    // Taken before the connect, because owned is null once the timer has run.
    LineConnection* raw = owned.get();
    EXPECT_THROW(raw->Connect(10000), platform::ConnectFailed);
    // owned being null shows the timer fired during the wait.
    EXPECT_EQ(owned, nullptr);
}

TEST_F(LineConnectionTest, ThePeerAddressIsPlainIpv4)
{
    connectLink();
    EXPECT_EQ(link.PeerAddress(), "127.0.0.1");
}

TEST(PlainAddress, AnIpv4AddressMappedIntoIpv6IsShownAsIpv4)
{
    const struct {
        const char* address;
        const char* text;
    } cases[] = {
        {"10.0.0.2", "10.0.0.2"},
        {"::ffff:10.0.0.2", "10.0.0.2"},
        {"::ffff:127.0.0.1", "127.0.0.1"},
        {"::1", "::1"},
        {"fe80::1", "fe80::1"},
        {"2001:db8::a", "2001:db8::a"},
    };
    // An IPv4 address mapped into IPv6 comes out as plain IPv4; the other IPv6 addresses keep
    // their own text.
    for (const auto& c : cases)
        EXPECT_EQ(PlainAddress(QHostAddress(QString(c.address))), c.text) << c.address;
}

TEST(WaitUntil, ReturnsAtOnceWhenTheProgramEnds)
{
    platform::Timer end(300);
    end.OnTimer = [] { platform::terminateApplication(); };
    end.setEnabled(true);
    // The wait ends at the termination, 300 ms in, instead of running its 10000 ms, and reports
    // false.
    EXPECT_FALSE(platform::WaitUntil([] { return false; }, 10000));
    EXPECT_EQ(support::clock().now(), 300u);
}

TEST(WaitUntil, EndsWhenItsConditionHolds)
{
    bool done = false;
    platform::Timer t(1200);
    t.OnTimer = [&] { done = true; };
    t.setEnabled(true);
    EXPECT_TRUE(platform::WaitUntil([&] { return done; }, 10000));
    // The wait ends soon after the timer sets done at 1200 ms, well before its 10000 ms.
    EXPECT_LT(support::clock().now(), 1300u);
}

} // namespace
