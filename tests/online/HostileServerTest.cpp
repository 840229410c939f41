// A game server that sends what it should not: the program stays alive,
// shows at most one box per cause (an unscripted box fails the test), and
// the online window always reaches an end or stays in its lobby.
#include "OnlineFixture.h"
#include "platform/core/AppLifetime.h"

namespace online_test {
namespace {

// The expected end state of a case: Lobby means the lobby must still be showing after 20 s of
// further "GAMES" lines and the main window never came up; Ended means the main window came up
// exactly once and released() holds.
enum class Outcome { Lobby, Ended };

// One row of the parameterised test: the name becomes the test's suffix, act writes to connection
// 0 of the fake server once the window is in the lobby, and the last three fields are what the
// body checks afterwards.
struct HostileCase {
    const char* name;
    std::function<void(support::FakeGameServer&)> act;
    Outcome outcome;
    // Lines the window may send in answer, in order, after the log-in.
    std::vector<std::string> answers;
    // The boxes that may come, answered so, one each.
    std::vector<platform::BoxAnswer> boxes = {};
};

// The body is empty: the state comes from OnlineTest and the row from GetParam(), and the flood
// test below uses the same fixture without a row.
class HostileServer : public OnlineTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServer, TheWindowReachesAnEndOrStaysInTheLobby)
{
    toLobby();
    // The case acts only once the window is logged in and game.answering is off.
    game.answering = false;
    // One answer is queued per expected box before the action runs, because the box can open while
    // the action's lines are being read; a second box for the same cause finds no scripted answer.
    for (platform::BoxAnswer answer : GetParam().boxes)
        support::dialogs().answer(answer);
    // Only lines the window sends after this index are compared with the row's answers at the end.
    const size_t before = sent().size();
    GetParam().act(game.server);
    if (GetParam().outcome == Outcome::Lobby) {
        // A server that goes on with its "GAMES" lines keeps the lobby.
        game.sendGamesEvery(4000);
        run(20000);
        ASSERT_TRUE(online);
        EXPECT_TRUE(online->Lobby.Shown());
        EXPECT_EQ(mainWindow.shown, 0);
    } else {
        // Up to 60 s for the window to end, then 5 s more to show that the main window comes up
        // only once.
        ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 60000));
        run(5000);
        EXPECT_EQ(mainWindow.shown, 1);
        EXPECT_TRUE(released());
    }
    EXPECT_FALSE(platform::applicationTerminated());
    // Waits for the old count plus the number of expected answers; the comparison below is exact,
    // so a missing, extra or reordered line fails, and an Ended row with no answers requires that
    // nothing at all was sent.
    game.server.waitForLines(0, before + GetParam().answers.size(), 300);
    EXPECT_EQ(std::vector<std::string>(sent().begin() + long(before), sent().end()), GetParam().answers);
}

// Builds pairs "a;b;" with a = i % 10 and b = i % 20: for i = 12 the pair is "2;12;", and 3 pairs
// give "FIELD STONES 0;0;1;1;2;2;"; the 2000 pairs used below make a line of 13 + 9000 = 9013
// characters.
std::string fieldStones(int pairs)
{
    std::string line = "FIELD STONES ";
    for (int i = 0; i < pairs; ++i)
        line += std::to_string(i % 10) + ";" + std::to_string(i % 20) + ";";
    return line;
}

// The first two rows bracket the line limit: 16385 'x' ends the window, while 16383 'x' followed
// by "\r\n" is still read as a line and draws "REPEAT"; 2 << 20 is 2,097,152 bytes with no LF at
// all.
INSTANTIATE_TEST_SUITE_P(
    Online, HostileServer,
    ::testing::Values(
        HostileCase{"LineOf16385Characters",
                    [](auto& s) { s.sendLine(0, std::string(16385, 'x')); }, Outcome::Ended, {}},
        HostileCase{"LineOf16384CharactersIsStillALine",
                    [](auto& s) { s.sendLine(0, std::string(16383, 'x'), "\r\n"); }, Outcome::Lobby, {"REPEAT"}},
        HostileCase{"EndlessLineWithoutLf",
                    [](auto& s) { s.sendRaw(0, QByteArray(2 << 20, 'z')); }, Outcome::Ended, {}},
        HostileCase{"LfOnlyAndCrCrLfEndings",
                    [](auto& s) {
                        // Both a bare LF and CR CR LF must be taken as line ends, drawing no
                        // answer.
                        s.sendLine(0, "NEWS lf only", "\n");
                        s.sendLine(0, "PLAYERONLINE 5", "\r\r\n");
                    },
                    Outcome::Lobby, {}},
        HostileCase{"SplitWrites",
                    [](auto& s) { s.sendSplit(0, "NEWS split in two\r\n", 7); }, Outcome::Lobby, {}},
        HostileCase{"StartWithLevel0", [](auto& s) { s.sendLine(0, "START 0;bob;0123"); }, Outcome::Lobby, {"QUIT"}},
        HostileCase{"StartWithLevel99", [](auto& s) { s.sendLine(0, "START 99;bob;0123"); }, Outcome::Lobby, {"QUIT"}},
        HostileCase{"HeightInTheLobby", [](auto& s) { s.sendLine(0, "HEIGHT 999999999"); }, Outcome::Lobby,
                    {"REPEAT"}},
        HostileCase{"FieldStonesWith2000Pairs", [](auto& s) { s.sendLine(0, fieldStones(2000)); }, Outcome::Lobby,
                    {"REPEAT"}},
        HostileCase{"ReadyTwiceInTheLobby",
                    [](auto& s) {
                        // The answers hold a single "REPEAT", so the two READY lines together must
                        // draw exactly one.
                        s.sendLine(0, "READY");
                        s.sendLine(0, "READY");
                    },
                    Outcome::Lobby, {"REPEAT"}},
        HostileCase{"CloseAfterStart",
                    [](auto& s) {
                        // A START followed by a close must end the window without sending
                        // anything.
                        s.sendLine(0, "START 4;bob;0123");
                        s.close(0);
                    },
                    Outcome::Ended, {}},
        HostileCase{"ResetAfterALine",
                    [](auto& s) {
                        s.sendLine(0, "NEWS gone");
                        s.reset(0);
                    },
                    Outcome::Ended, {}},
        HostileCase{"NewerGreetingTwiceInTheLobby",
                    [](auto& s) {
                        // Only one box is scripted, answered No, so the repeated greeting must not
                        // open a second box.
                        s.sendLine(0, "Current version is 999999");
                        s.sendLine(0, "Current version is 999999");
                    },
                    Outcome::Ended, {}, {platform::BoxAnswer::No}},
        HostileCase{"WhosOnlineWithTwoThousandNames",
                    [](auto& s) {
                        // Names n0 to n1999 give 12 + 30 + 360 + 4500 + 6000 = 10902 characters,
                        // under the 16384 limit.
                        std::string line = "WHOS ONLINE ";
                        for (int i = 0; i < 2000; ++i)
                            line += "n" + std::to_string(i) + ";";
                        s.sendLine(0, line);
                    },
                    Outcome::Lobby, {}},
        HostileCase{"LoginAnswersThatNobodyAskedFor",
                    [](auto& s) {
                        // Log-in answers arriving in the lobby must draw neither a line nor a box.
                        for (const char* line : {"LOGIN INCORRECT", "USER BANNED", "USERNAME INCORRECT"})
                            s.sendLine(0, line);
                    },
                    Outcome::Lobby, {}},
        HostileCase{"BinaryBytes",
                    [](auto& s) { s.sendRaw(0, QByteArray("\0\x01\xFF\x85\r\n", 6)); }, Outcome::Lobby,
                    {"REPEAT"}},
        HostileCase{"GamesWithHugeCounts",
                    [](auto& s) { s.sendLine(0, "GAMES 99999999999999999999," + std::string(500, '9')); },
                    Outcome::Lobby, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// The flood is 10000 lines "JUNK i\r\n": 80 + 810 + 9000 + 99000 = 108890 bytes.
TEST_F(HostileServer, AFloodOfTenThousandLinesIsWorkedOffFourPerSecondWithinTheCaps)
{
    toLobby();
    game.answering = false;
    QByteArray flood;
    for (int i = 0; i < 10000; ++i)
        flood += "JUNK " + QByteArray::number(i) + "\r\n";
    const size_t before = sent().size();
    game.server.sendRaw(0, flood);
    // Pumps until all but at most 20 of those bytes are waiting in the service client.
    ASSERT_TRUE(support::clock().pumpUntil([&] { return online->Session.ServiceClient->Pending() >= size_t(flood.size()) - 20; }));
    EXPECT_LE(online->Session.ServiceClient->Pending(), LineConnection::MaxPending);
    const size_t pending = online->Session.ServiceClient->Pending();
    support::clock().advance(1000);
    // One second of clock must work off three to four lines: at least 3 × 8 = 24 bytes and at most
    // 4 × 9 = 36, the 9-byte bound leaving room above the 8-byte lines that come first.
    const size_t workedOff = pending - online->Session.ServiceClient->Pending();
    EXPECT_GE(workedOff, 3 * std::string("JUNK 0\r\n").size());
    EXPECT_LE(workedOff, 4 * std::string("JUNK 10\r\n").size());
    // The "GAMES" lines wait behind the flood: the watchdog ends the window.
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 30000));
    EXPECT_TRUE(released());
    // Exactly one "REPEAT" is expected after the flood.
    game.server.waitForLines(0, before + 1, 300);
    EXPECT_EQ(std::vector<std::string>(sent().begin() + long(before), sent().end()), std::vector<std::string>{"REPEAT"});
}

} // namespace
} // namespace online_test
