// The host's line server on loopback: only the guest that passed the
// handshake becomes the opponent, the start comes before its lines, lines
// come one at a time in order, and the loss of the link comes once.
#include "common/net/LineConnection.h"
#include "lan/match/MatchServer.h"
#include "platform/core/Errors.h"
#include "tests/support/CoreSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// Listening on port 0 makes the system choose an unused port. The probe closes when it goes out of
// scope, and the number is then used for the endpoint.
uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ServerTest : ::testing::Test {
    LanEndpoint endpoint{freePort(), true};
    MatchServer server{endpoint, "127.0.0.1"};
    std::vector<std::string> events;

    ServerTest()
    {
        // The line the server sends first to the guest it accepts.
        server.MakeStartLine = [] { return std::string("We are playing on level 2;0123"); };
        server.OnInit = [this] { events.push_back("INIT"); };
        server.OnLine = [this](const std::string& line) { events.push_back(line); };
        server.OnDisconnected = [this] { events.push_back("DISCONNECTED"); };
        server.Listen();
    }

    std::unique_ptr<LineConnection> connect()
    {
        auto link = std::make_unique<LineConnection>();
        link->Host = "127.0.0.1";
        link->Port = endpoint.Port;
        link->Connect(5000);
        return link;
    }
    std::string readLine(LineConnection& link)
    {
        std::string line;
        // Pumps the test clock until a whole line has arrived.
        support::clock().pumpUntil([&] { return link.TakeLine(line); });
        return line;
    }
    // Returns the result of pumpUntil, so a test can ASSERT on it and stop when the events never
    // come.
    bool pumpUntilEvents(size_t count)
    {
        return support::clock().pumpUntil([&] { return events.size() >= count; });
    }
};

// The start line reaches the guest before anything else, INIT comes before the guest's lines, and
// the empty line is not handed on.
TEST_F(ServerTest, TheOpponentGetsTheStartLineAndItsLinesFollowTheStartInOrder)
{
    auto guest = connect();
    EXPECT_EQ(readLine(*guest), "We are playing on level 2;0123");
    guest->WriteLn("HEIGHT 20");
    guest->WriteLn("");
    guest->WriteLn("CHAT hi");
    ASSERT_TRUE(pumpUntilEvents(3));
    EXPECT_EQ(events, (std::vector<std::string>{"INIT", "HEIGHT 20", "CHAT hi"}));
    server.Write("HEIGHT 5");
    EXPECT_EQ(readLine(*guest), "HEIGHT 5");
}

// Text equal to the server's own event words arrives through OnLine like any other line, so it
// neither starts the match again nor ends the link.
TEST_F(ServerTest, APeerThatSendsTheInternalWordsSendsOnlyLines)
{
    auto guest = connect();
    EXPECT_EQ(readLine(*guest), "We are playing on level 2;0123");
    guest->WriteLn("INIT");
    guest->WriteLn("DISCONNECTED");
    ASSERT_TRUE(pumpUntilEvents(3));
    EXPECT_EQ(events, (std::vector<std::string>{"INIT", "INIT", "DISCONNECTED"}));
    // They arrived as lines: the link is still there.
    server.Write("x");
    EXPECT_EQ(readLine(*guest), "x");
}

TEST_F(ServerTest, EveryFurtherConnectionIsTurnedAwayAndNothingOfItIsRead)
{
    auto guest = connect();
    ASSERT_TRUE(pumpUntilEvents(1));
    auto third = connect();
    EXPECT_EQ(readLine(*third), "I am already in game!");
    third->WriteLn("LOOSE");
    // A condition that is never true pumps for the full 100, which gives the server time to read
    // the third connection if it ever would.
    support::clock().pumpUntil([] { return false; }, 100);
    EXPECT_EQ(events, std::vector<std::string>{"INIT"});
    EXPECT_TRUE(third->Connected()) << "it stays open, as a waiting peer expects";
    // Only the latest few stay open.
    std::vector<std::unique_ptr<LineConnection>> more;
    for (int i = 0; i < 5; ++i)
        more.push_back(connect());
    // "TakeLine(line) && false" never ends the pump early, so only an error on the closed
    // connection stops it before 2000.
    EXPECT_THROW(
        {
            std::string line;
            support::clock().pumpUntil([&] { return third->TakeLine(line) && false; }, 2000);
        },
        platform::NetError)
        << "the oldest turned-away connection is closed";
}

TEST(MatchServer, OnlyTheAddressThatPassedTheHandshakeBecomesTheOpponent)
{
    LanEndpoint endpoint{freePort(), true};
    MatchServer server(endpoint, "127.0.0.2");
    bool started = false;
    server.OnInit = [&] { started = true; };
    server.Listen();
    LineConnection stranger;
    stranger.Host = "127.0.0.1";
    stranger.Port = endpoint.Port;
    stranger.Connect(5000);
    std::string line;
    support::clock().pumpUntil([&] { return stranger.TakeLine(line); });
    EXPECT_EQ(line, "I am already in game!");
    EXPECT_FALSE(server.OpponentAccepted());
    EXPECT_FALSE(started);
}

// Lines sent before the guest leaves are handed on before DISCONNECTED, and the extra 100 of
// pumping shows that DISCONNECTED comes only once.
TEST_F(ServerTest, TheLossOfTheLinkComesOnceAfterTheLastLines)
{
    auto guest = connect();
    guest->WriteLn("HEIGHT 1");
    guest->WriteLn("HEIGHT 2");
    guest->Disconnect();
    ASSERT_TRUE(pumpUntilEvents(4));
    support::clock().pumpUntil([] { return false; }, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"INIT", "HEIGHT 1", "HEIGHT 2", "DISCONNECTED"}));
}

// A line of 16385 characters ends the link instead of being handed on.
TEST_F(ServerTest, ALineOverTheLimitLosesTheLink)
{
    auto guest = connect();
    guest->WriteLn(std::string(16385, 'x'));
    ASSERT_TRUE(pumpUntilEvents(2));
    EXPECT_EQ(events, (std::vector<std::string>{"INIT", "DISCONNECTED"}));
}

// Counts the turns of the event loop: a posted event that posts itself again
// runs once in each.
struct TurnCounter {
    QObject anchor;
    int turns = 0;
    std::function<void()> onTurn;
    // Each run posts itself again as a queued call on anchor, so it runs once in each turn of the
    // event loop, and turns counts those turns.
    std::function<void()> mark = [this] {
        ++turns;
        if (onTurn)
            onTurn();
        QMetaObject::invokeMethod(&anchor, mark, Qt::QueuedConnection);
    };
    TurnCounter() { QMetaObject::invokeMethod(&anchor, mark, Qt::QueuedConnection); }
};

// A raw socket, so the test controls the bytes and line endings exactly. The constructor waits
// until the server has taken it as the opponent.
struct FloodTest : ServerTest {
    QTcpSocket peer; // writes raw bytes, as much as it likes

    FloodTest()
    {
        peer.connectToHost(QHostAddress::LocalHost, endpoint.Port);
        EXPECT_TRUE(pumpUntilEvents(1));
    }
    void flood(const std::string& bytes) { peer.write(bytes.data(), qint64(bytes.size())); }
};

TEST_F(FloodTest, EmptyLinesArePassedOverManyAtATime)
{
    // As many as the connection keeps, then one line that counts.
    std::string bytes;
    // Each empty line is two bytes and "END\r\n" is five, so the whole flood fits within
    // MaxPending bytes.
    for (size_t i = 0; i < (LineConnection::MaxPending - 5) / 2; ++i)
        bytes += "\r\n";
    bytes += "END\r\n";
    TurnCounter counter;
    flood(bytes);
    // events is never empty here, because INIT arrived in the constructor.
    ASSERT_TRUE(support::clock().pumpUntil([&] { return events.back() == "END"; }));
    EXPECT_EQ(events, (std::vector<std::string>{"INIT", "END"}));
    // The bytes themselves come over several turns; one turn for each empty
    // line would be half a million.
    EXPECT_LT(counter.turns, 20000) << "the empty lines took a turn of the event loop each";
}

TEST_F(FloodTest, LinesGoOnInOrderAndTheEventLoopHasItsTurnsBetween)
{
    // A handler that takes a while: the rest waits for the next turn.
    size_t thisTurn = 0, mostInOneTurn = 0;
    // Each line busy-waits 50 microseconds, and thisTurn counts the lines handed on since the last
    // turn began.
    server.OnLine = [&](const std::string& line) {
        events.push_back(line);
        mostInOneTurn = std::max(mostInOneTurn, ++thisTurn);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    TurnCounter counter;
    // Each turn of the event loop starts the per-turn count afresh.
    counter.onTurn = [&] { thisTurn = 0; };
    std::vector<std::string> expected{"INIT"};
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
        expected.push_back("HEIGHT " + std::to_string(i));
        // Every third line, starting with the first, is followed by an empty line, which must not
        // appear in events.
        bytes += expected.back() + (i % 3 ? "\r\n" : "\r\n\r\n");
    }
    flood(bytes);
    ASSERT_TRUE(pumpUntilEvents(expected.size()));
    EXPECT_EQ(events, expected);
    // At most 100 lines may be handed on in one turn, so the event loop gets turns between
    // batches.
    EXPECT_LE(mostInOneTurn, 100u) << "the hand-over held the event loop for the whole flood";
}

// Stopping the server before the guest's line is read drops that line: only INIT reaches events,
// and the server reports itself inactive.
TEST_F(ServerTest, AStoppedServerHandsOnNothingMore)
{
    auto guest = connect();
    ASSERT_TRUE(pumpUntilEvents(1));
    guest->WriteLn("HEIGHT 1");
    server.Stop();
    support::clock().pumpUntil([] { return false; }, 200);
    EXPECT_EQ(events, std::vector<std::string>{"INIT"});
    EXPECT_FALSE(server.Active());
}

} // namespace
