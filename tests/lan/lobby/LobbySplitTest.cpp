// The handshake's texts as TCP delivers them: split in the literal or in
// the number, slow, or garbled and followed by more. Each connection gets
// one verdict, and an equal version starts one match.
#include "tests/lan/lobby/LobbyFixture.h"

namespace {

struct SplitCase {
    const char* name;
    size_t at;
    uint32_t pauseMs;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitGreeting : public LobbyTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitGreeting, DrawsOneAnswer)
{
    const SplitCase& c = GetParam();
    RawHost fakeHost(endpoint.Port);
    LobbySide& guest = makeSide(100);
    guest.join();
    ASSERT_TRUE(fakeHost.waitForGuest());
    const std::string greeting = "You are connected with version 100";
    fakeHost.say(greeting.substr(0, c.at));
    fakeHost.listen(c.pauseMs);
    fakeHost.say(greeting.substr(c.at));
    fakeHost.listen(1000);
    EXPECT_EQ(fakeHost.heard, "Here version 100");
    EXPECT_TRUE(guest.match()) << "and one start";
}

INSTANTIATE_TEST_SUITE_P(Lobby, SplitGreeting,
                         ::testing::Values(SplitCase{"InTheLiteral", 11, 2000}, SplitCase{"InTheNumber", 32, 60}),
                         [](const auto& row) { return std::string(row.param.name); });

// A host that waits, and a raw guest that has heard its greeting.
struct HostWithRawGuest : LobbyTest {
    LobbySide& host = makeSide();
    RawPeer peer;
    bool greeted = false;
    HostWithRawGuest()
    {
        host.host();
        greeted = peer.connectLobby(endpoint.Port);
        peer.hear(31 + version.size());
    }
};

TEST_F(HostWithRawGuest, ASplitAnswerStartsTheHostOnce)
{
    ASSERT_TRUE(greeted);
    peer.say("Here ver");
    waitFor([] { return false; }, 1000);
    EXPECT_FALSE(host.match());
    peer.say("sion " + version);
    ASSERT_TRUE(waitFor([&] { return host.match() != nullptr; }, 1000));
    EXPECT_TRUE(support::dialogs().errors().empty());
}

TEST_F(HostWithRawGuest, AGarbledAnswerGetsOneVerdictHoweverMuchFollows)
{
    ASSERT_TRUE(greeted);
    support::dialogs().expectError();
    peer.say("Hello there, host!");
    waitFor([] { return false; }, 500);
    for (int i = 0; i < 50; ++i)
        peer.say("Here version " + version);
    peer.say(std::string(100000, 'x'));
    waitFor([] { return false; }, 2000);
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"'host!' is not a valid integer value"});
    EXPECT_FALSE(host.match());
    EXPECT_TRUE(host.lobby.Listening());
}

} // namespace
