// Hostile peers against the lobby's handshake, on loopback with the virtual
// clock: silence, prefixes, closes and resets at every point, bytes that
// come slowly, one peer address with many connections, and connections
// that come and go. Every connection gets at most one verdict, every box
// has its cause, and every connection is freed once it is done.
#include "platform/core/NetModule.h"
#include "lan/match/Handshake.h"
#include "tests/lan/lobby/LobbyFixture.h"

namespace {

using platform::BoxAnswer;

// What a raw peer does, step by step.
struct Step {
    enum Kind { Say, Trickle, Wait, Close, Reset, Boxes, PeerOpen } kind;
    std::string text{}; // Say, Trickle
    uint32_t ms = 0;    // Trickle: between the bytes; Wait: how long
    size_t count = 0;   // Boxes: how many boxes have shown by now; PeerOpen: 1 open, 0 closed
};

Step say(std::string text) { return {Step::Say, std::move(text)}; }
Step trickle(std::string text) { return {Step::Trickle, std::move(text), 150}; }
Step wait(uint32_t ms) { return {Step::Wait, {}, ms}; }
Step closeNow() { return {Step::Close}; }
Step resetNow() { return {Step::Reset}; }
Step boxesSoFar(size_t n) { return {Step::Boxes, {}, 0, n}; }
Step peerOpen(bool open) { return {Step::PeerOpen, {}, 0, open ? 1u : 0u}; }

// A box that the lobby shows: an error box of the program's own (OK), or the
// platform's default error box.
struct Box {
    bool defaultErrorBox;
    std::string text;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << (b.defaultErrorBox ? "[error] " : "[box] ") << b.text;
}

constexpr int32_t kOwn = 100;
const Box kNoInteger{true, "'' is not a valid integer value"};
const Box kGuestOlder{false, "A player with an older version of Brimfall tried to join. They need to update first."};
const Box kGuestNewer{false, "A player with a newer version of Brimfall tried to join.\rPlease update Brimfall: go "
                             "online and accept the update."};
const Box kHostOlder{false, "The host plays an older version of Brimfall and needs to update first."};
const Box kHostNewer{false, "The host plays a newer version of Brimfall.\rPlease update Brimfall: go online and "
                            "accept the update."};
const Box kBusy{false, "This host is already playing a match."};
const Box kReset{false, "An unknown network error occurred."};

struct LobbyCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Box> boxes;
    bool starts;         // the match window comes
    bool searchEnabled;  // guest: Search at the end
    std::string heard{}; // guest: what the host heard from it
};

void PrintTo(const LobbyCase& c, std::ostream* os)
{
    *os << c.name;
}

struct HostileLobby : LobbyTest {
    std::vector<Box> shown() const
    {
        std::vector<Box> out;
        for (const auto& box : support::dialogs().boxes())
            if (box.type != support::BoxRecord::Input)
                out.push_back({box.type == support::BoxRecord::Error, box.text});
        return out;
    }
    void script(const std::vector<Box>& boxes)
    {
        for (const Box& box : boxes)
            box.defaultErrorBox ? (void)support::dialogs().expectError() : (void)support::dialogs().answer(BoxAnswer::Ok);
    }
    // Runs the steps against a socket of the peer's; write says what it sends.
    void run(const std::vector<Step>& steps, QTcpSocket& socket)
    {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Say:
                socket.write(step.text.data(), qint64(step.text.size()));
                socket.flush();
                break;
            case Step::Trickle:
                for (char c : step.text) {
                    socket.write(&c, 1);
                    socket.flush();
                    waitFor([] { return false; }, step.ms);
                }
                break;
            case Step::Wait:
                // What was sent arrives first; then the time passes at once.
                support::clock().pumpUntil([] { return false; }, 5);
                support::clock().advance(step.ms);
                support::clock().pumpUntil([] { return false; }, 5);
                break;
            case Step::Close:
                socket.disconnectFromHost();
                break;
            case Step::Reset:
                resetSocket(socket);
                break;
            case Step::Boxes:
                EXPECT_EQ(shown().size(), step.count) << "at " << support::clock().now() << " ms";
                break;
            case Step::PeerOpen:
                waitFor([] { return false; }, 100);
                EXPECT_EQ(socket.state() == QAbstractSocket::ConnectedState, step.count == 1)
                    << "at " << support::clock().now() << " ms";
                break;
            }
        }
        waitFor([] { return false; }, 1000);
    }
};

// Against the host: a raw guest on its lobby connection.
const LobbyCase kHostCases[] = {
    {"Silence", {wait(handshake::SilenceMs - 500), peerOpen(true), wait(1000), peerOpen(false)}, {}, false, false},
    {"APrefixThenSilence",
     {say("Here ver"), wait(handshake::SilenceMs - 500), peerOpen(true), wait(1000), peerOpen(false)}, {}, false, false},
    {"APrefixThenAClose", {say("Here ver"), closeNow()}, {}, false, false},
    {"APrefixThenAReset", {say("Here ver"), resetNow()}, {}, false, false},
    {"TheLiteralThenAClose", {say("Here version "), closeNow()}, {kNoInteger}, false, false},
    {"TheLiteralWithoutADigit", {say("Here version "), wait(4900), boxesSoFar(0), wait(200), boxesSoFar(1)},
     {kNoInteger}, false, false},
    {"AMinusWithoutADigit", {say("Here version -"), wait(4900), boxesSoFar(0), wait(200)},
     {{true, "'-' is not a valid integer value"}}, false, false},
    {"DigitsThenAClose", {say("Here version 10"), closeNow()}, {kGuestOlder}, false, false},
    {"DigitsThenAReset", {say("Here version 10"), resetNow()}, {kGuestOlder}, false, false},
    {"DigitsThenQuiet", {say("Here version 1"), wait(400), boxesSoFar(0), wait(200), boxesSoFar(1)}, {kGuestOlder},
     false, false},
    {"AnEqualAnswerByteByByte", {trickle("Here version 100")}, {}, true, false},
    {"ANewerAnswerByteByByte", {trickle("Here version 1000")}, {kGuestNewer}, false, false},
    {"ANegativeAnswerByteByByte", {trickle("Here version -5")}, {kGuestOlder}, false, false},
    // Judged within the quiet time: nothing more can change the number.
    {"NineDigitsAtOnce", {say("Here version 123456789"), wait(100), boxesSoFar(1)}, {kGuestNewer}, false, false},
    {"ANonDigitEndsTheNumberAtOnce", {say("Here version 99x"), wait(100), boxesSoFar(1)},
     {{true, "'99x' is not a valid integer value"}}, false, false},
    {"AnotherTextInPlaceOfTheLiteral", {say("Hello there, host!")}, {{true, "'host!' is not a valid integer value"}},
     false, false},
    {"BytesAfterTheVerdict", {say("Here version 99"), wait(600), say("Here version 100"), wait(2000)}, {kGuestOlder},
     false, false},
    {"AResetAfterTheVerdict", {say("Here version 99"), wait(600), resetNow()}, {kGuestOlder}, false, false},
};

class HostAgainstARawGuest : public HostileLobby, public ::testing::WithParamInterface<LobbyCase> {};

TEST_P(HostAgainstARawGuest, GivesOneVerdictAndFreesTheConnection)
{
    const LobbyCase& c = GetParam();
    LobbySide& host = makeSide(kOwn);
    host.host();
    script(c.boxes);
    RawPeer peer;
    ASSERT_TRUE(peer.connectLobby(endpoint.Port));
    EXPECT_EQ(peer.hear(34), "You are connected with version 100");
    run(c.steps, peer.lobby);
    EXPECT_EQ(shown(), c.boxes);
    EXPECT_EQ(host.match() != nullptr, c.starts);
    if (!c.starts) {
        EXPECT_TRUE(host.lobby.Listening()) << "the host keeps waiting";
        peer.lobby.abort();
        ASSERT_TRUE(waitFor([&] { return host.lobby.LiveConnections() == 0; }, 1000))
            << "the connection was not freed";
    }
}

INSTANTIATE_TEST_SUITE_P(Lobby, HostAgainstARawGuest, ::testing::ValuesIn(kHostCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Against the guest: a raw host on the lobby port.
const std::string kLiteral = handshake::Greeting;
const LobbyCase kGuestCases[] = {
    {"AResetBeforeTheGreeting", {resetNow()}, {kReset}, false, true, ""},
    {"ACloseBeforeTheGreeting", {closeNow()}, {}, false, false, ""},
    {"APrefixThenAClose", {say("You are con"), closeNow()}, {}, false, false, ""},
    {"APrefixThenAReset", {say("You are con"), resetNow()}, {kReset}, false, true, ""},
    // Judged at the close: the answer has nowhere to go.
    {"TheLiteralThenAClose", {say(kLiteral), closeNow()}, {kNoInteger}, false, false, ""},
    {"TheLiteralWithoutADigit", {say(kLiteral), wait(4900), boxesSoFar(0), wait(200), boxesSoFar(1)}, {kNoInteger},
     false, false, "Here version 100"},
    {"DigitsThenAReset", {say(kLiteral + "10"), resetNow()}, {kHostOlder}, false, true, ""},
    {"AnEqualGreetingByteByByte", {trickle(kLiteral + "100")}, {}, true, false, "Here version 100"},
    {"ANewerGreetingByteByByte", {trickle(kLiteral + "1000")}, {kHostNewer}, false, false, "Here version 100"},
    {"TheBusyAnswerByteByByte", {trickle("I am already in game!"), boxesSoFar(1)}, {kBusy}, false, true, ""},
    {"AResetAfterTheVerdict", {say(kLiteral + "99"), wait(600), boxesSoFar(1), resetNow()}, {kHostOlder}, false,
     true, "Here version 100"},
    {"ACloseAfterTheVerdict", {say(kLiteral + "99"), wait(600), closeNow()}, {kHostOlder}, false, false,
     "Here version 100"},
};

class GuestAgainstARawHost : public HostileLobby, public ::testing::WithParamInterface<LobbyCase> {};

TEST_P(GuestAgainstARawHost, GivesOneVerdictAndOneBoxAtMost)
{
    const LobbyCase& c = GetParam();
    RawHost rawHost(endpoint.Port);
    LobbySide& guest = makeSide(kOwn);
    script(c.boxes);
    guest.join();
    ASSERT_TRUE(rawHost.waitForGuest());
    // The lobby's socket has seen its connect before the host acts.
    waitFor([] { return false; }, 100);
    QTcpSocket& socket = *rawHost.guest;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { rawHost.heard += socket.readAll().toStdString(); });
    run(c.steps, socket);
    EXPECT_EQ(shown(), c.boxes);
    EXPECT_EQ(guest.match() != nullptr, c.starts);
    if (!c.starts) {
        EXPECT_EQ(guest.lobby.Screen.SearchEnabled, c.searchEnabled);
    }
    // The answer goes out once, before any check, and only after a greeting.
    EXPECT_EQ(rawHost.heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Lobby, GuestAgainstARawHost, ::testing::ValuesIn(kGuestCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HostileLobby, ManyConnectionsFromOneAddressRaiseOneBoxAndAnEqualOneStillStarts)
{
    LobbySide& host = makeSide(kOwn);
    host.host();
    std::vector<std::unique_ptr<RawPeer>> peers;
    auto connectOne = [&](const std::string& answer) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->connectLobby(endpoint.Port));
        peers.back()->hear(34);
        peers.back()->say(answer);
    };
    // While the first box is open, nineteen more connections from the same
    // address answer with a newer version, then one with the equal one.
    support::dialogs().answer(BoxAnswer::Ok, [&] {
        for (int i = 0; i < 19; ++i)
            connectOne("Here version 999");
        waitFor([] { return false; }, 1000);
        connectOne("Here version 100");
        waitFor([&] { return host.match() != nullptr; }, 2000);
    });
    connectOne("Here version 999");
    ASSERT_TRUE(waitFor([&] { return host.match() != nullptr; }, 3000));
    EXPECT_EQ(shown(), std::vector<Box>{kGuestNewer});
    // Each of them had its verdict: nothing they send later shows.
    for (auto& peer : peers)
        peer->say("Here version 999");
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(HostileLobby, ConnectionsThatComeAndGoAreFreed)
{
    LobbySide& host = makeSide();
    host.host();
    // Sockets of earlier tests may go meanwhile; none of these may stay.
    const size_t socketsBefore = net::Network().LiveSockets();
    for (int i = 0; i < 500; ++i) {
        RawPeer peer;
        ASSERT_TRUE(peer.connectLobby(endpoint.Port));
        peer.hear(31);
        if (i % 2)
            resetSocket(peer.lobby);
        else
            peer.lobby.disconnectFromHost();
        support::clock().pumpUntil([&] { return host.lobby.LiveConnections() == 0; }, 20);
    }
    ASSERT_TRUE(waitFor([&] { return host.lobby.LiveConnections() == 0; }, 1000));
    EXPECT_TRUE(waitFor([&] { return net::Network().LiveSockets() <= socketsBefore; }, 1000))
        << net::Network().LiveSockets() << " sockets, " << socketsBefore << " before";
    EXPECT_TRUE(support::dialogs().errors().empty());
    EXPECT_TRUE(host.lobby.Listening());
}

} // namespace
