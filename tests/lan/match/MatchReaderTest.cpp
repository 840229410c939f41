// The reader of the match lines on a side that records what it is told:
// the order of the tests, the answers, the local and the online options,
// and a table of hostile lines.
#include "lan/match/MatchReader.h"
#include "lan/match/MatchSide.h"
#include "lan/match/OpponentWell.h"
#include "tests/support/CoreSupport.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the match side and records instead of acting: SendLine goes to sent, and each call
// the reader makes into the side goes to told as a short word, so a test can check both what the
// reader said and the order it acted in.
struct RecordingSide : MatchSide {
    explicit RecordingSide(RandomSource& random) : MatchSide(random), mirror(random) {}

    std::vector<std::string> sent;
    std::vector<std::string> told;
    bool started = false;
    bool mirrorOpen = false;
    // Mirror hands this out only after OpenMirror has set mirrorOpen, so a test can see that lines
    // for the opponent's well are dropped before that.
    OpponentWell mirror;

    void SendLine(const std::string& line) override { sent.push_back(line); }
    bool Started() const override { return started; }
    bool StartFromLine(const std::string& line) override
    {
        // Only the first 26 characters are kept: "We are playing on level " (24 characters), then
        // the level character and the semicolon.
        told.push_back("start " + line.substr(0, 26));
        // Index 24 is the level character. "We are playing on level x;123" has 'x' there, so the
        // side stays unstarted and asks "Level?"; "…level 4;123" starts it.
        started = line.size() > 24 && line[24] >= '1' && line[24] <= '9';
        if (!started)
            SendLine("Level?");
        return started;
    }
    void SendStartLineAgain() override { told.push_back("start line again"); }
    void RestartWatchdog() override { told.push_back("watchdog"); }
    OpponentWell* Mirror() override { return mirrorOpen ? &mirror : nullptr; }
    void OpenMirror() override
    {
        told.push_back("open mirror");
        mirrorOpen = true;
    }
    void OpponentLeft() override { told.push_back("left"); }
    void OpponentLost() override { told.push_back("lost"); }
};

// Members are built in the order they are declared: random before the side that takes it, and the
// side before the reader that holds it.
struct ReaderTest : ::testing::Test {
    RandomSource random;
    RecordingSide side{random};
    MatchReader reader{side, options()};

    static MatchReaderOptions options()
    {
        MatchReaderOptions o;
        // The prefix is a function that the reader calls when a chat arrives; one test replaces it
        // after construction and sees the new text.
        o.ChatPrefix = [] { return std::string("Opponent says"); };
        return o;
    }
    ReaderTest()
    {
        random.fix(3);
        side.ChatOn = true;
    }
    void read(const std::string& line) { reader.Read(line); }
};

// Until the side has started, the guest reader drops every line except a start line. Once started,
// a further start line only restarts the watchdog.
TEST_F(ReaderTest, TheGuestTakesNothingBeforeItsStartLineAndNoSecondOne)
{
    read("LOOSE");
    read("HEIGHT 3");
    read("Level?");
    EXPECT_TRUE(side.told.empty());
    // The height line before the start is dropped, so the opponent's height keeps the 600 it has
    // before any HEIGHT is taken.
    EXPECT_EQ(side.Screen.GegnerHeight, 600);

    // Level 'x' does not start the side. The line still reaches StartFromLine, the side asks again
    // with "Level?", and no watchdog restart follows the failed start.
    read("We are playing on level x;123");
    EXPECT_EQ(side.sent, std::vector<std::string>{"Level?"});
    EXPECT_EQ(side.told, std::vector<std::string>{"start We are playing on level x;"}) << "no watchdog either";

    // The first line starts the side and restarts the watchdog. The second is not handed to
    // StartFromLine again; it only restarts the watchdog.
    read("We are playing on level 4;123");
    read("We are playing on level 5;123");
    EXPECT_EQ(side.told, (std::vector<std::string>{"start We are playing on level x;",
                                                   "start We are playing on level 4;", "watchdog", "watchdog"}));
}

// The host needs no start of its own. Each line restarts the watchdog, "Level?" makes it send its
// start line again, and a start line from the guest is not taken as one.
TEST_F(ReaderTest, TheHostAnswersLevelWithItsStartLine)
{
    reader.Options.IsHost = true;
    read("Level?");
    read("We are playing on level 1;1");
    EXPECT_EQ(side.told, (std::vector<std::string>{"watchdog", "start line again", "watchdog"}));
}

// A request for the field is ignored unless AllowFieldOn is set. When it is allowed, the reader
// opens the sharing with "SEND FIELD" and then sends the whole field.
TEST_F(ReaderTest, FieldSharingAnswersOnlyWhenAllowed)
{
    side.started = true;
    read("GET FIELD YES");
    EXPECT_TRUE(side.sent.empty());
    EXPECT_FALSE(side.Well.FieldSharing);
    side.Well.AllowFieldOn = true;
    // The answer is "0;19" because 570 and 20 give row 570 / 30 = 19 and column (20 − 20) / 30 =
    // 0.
    side.Well.Cells.push_back(Cell{570, 20, "Block0", true, 1});
    read("GET FIELD YES");
    EXPECT_EQ(side.sent, (std::vector<std::string>{"SEND FIELD", "FIELD STONES 0;19"}));
    EXPECT_TRUE(side.Well.FieldSharing);
    read("GET FIELD NO");
    EXPECT_FALSE(side.Well.FieldSharing);
}

// Field lines go only to a mirror that Mirror returns. "SEND FIELD" opens it, and after that the
// counts follow the opponent's well.
TEST_F(ReaderTest, FieldLinesGoToTheMirrorOnlyWhileItIsOpen)
{
    side.started = true;
    read("FIELD STONES 3;19");
    EXPECT_TRUE(side.mirror.Cells.empty());
    read("SEND FIELD");
    read("FIELD STONES 3;19;4;19;4;18;5;18");
    EXPECT_EQ(side.mirror.BlockCount(), 4);
    // A line row fills nine of the ten columns, leaving its gap at column 7, so the count becomes
    // 4 + 9 = 13.
    read("FIELD LINE 7");
    EXPECT_EQ(side.mirror.BlockCount(), 13);
    // Row 19 now holds the nine cells of the line row, so killing it leaves the 4 stones.
    read("FIELD LINEKILL 19");
    EXPECT_EQ(side.mirror.BlockCount(), 4);
    // An unknown FIELD word changes nothing.
    read("FIELD OTHER 1;2");
    EXPECT_EQ(side.mirror.BlockCount(), 4);
}

// A chat is shown behind the prefix and a colon, brought to the front once, and kept on screen by
// ChatTimer.
TEST_F(ReaderTest, ChatShowsForItsLengthAndIsRefusedWhileChatIsOff)
{
    side.started = true;
    read("CHAT hello");
    EXPECT_EQ(side.Screen.ChatRecieve, "Opponent says: hello");
    EXPECT_EQ(side.ChatTimer.interval(), 4000u);
    EXPECT_EQ(side.Screen.ChatToFront, 1u);
    read("CHAT " + std::string(100, 'x'));
    // The text is taken from positions 6 to 70 of the line, after "CHAT ", which is 70 − 6 + 1 =
    // 65 characters.
    EXPECT_EQ(side.Screen.ChatRecieve, "Opponent says: " + std::string(65, 'x')) << "positions 6 to 70";
    // 100 × 105 + 3000 = 13500 ms is enough for the display of the long chat to end and clear the
    // text.
    support::clock().advance(100 * 105 + 3000);
    EXPECT_EQ(side.Screen.ChatRecieve, "");

    // With chat off, an incoming chat is refused with "NOCHAT". The opponent's "NOCHAT" shows a
    // notice for 6000 ms without a third bring-to-front.
    side.ChatOn = false;
    read("CHAT hi");
    EXPECT_EQ(side.sent, std::vector<std::string>{"NOCHAT"});
    read("NOCHAT");
    EXPECT_EQ(side.ChatTimer.interval(), 6000u);
    EXPECT_EQ(side.Screen.ChatToFront, 2u) << "the notice is not brought to the front";
}

// Each count that converts is acknowledged with "Recieved Lines" and goes in at nine cells a line:
// 2 × 9 = 18.
TEST_F(ReaderTest, LinesAreAcknowledgedAndGoIn)
{
    side.started = true;
    side.Well.NewGame(1);
    side.Well.StartPlay();
    read("LINES 2");
    EXPECT_EQ(side.sent, std::vector<std::string>{"Recieved Lines"});
    EXPECT_EQ(side.Well.BlockCount(), 18);
    read("LINES x");
    EXPECT_EQ(side.sent.size(), 1u) << "a count that does not convert is not acknowledged";
}

// "LINES " n: a count that converts, 0 included, is acknowledged, heard
// (with SoundsOn), restarts both timers and puts n lines in; while the well
// clears rows the lines only wait.
struct LinesCase {
    const char* name;
    std::string line;
    bool soundsOn;
    // Whether the well is clearing rows when the line arrives.
    bool clearing;
    // Whether "Recieved Lines" is sent back.
    bool acknowledged;
    // Whether the OpponentLine sound plays.
    bool heard;
    int cells;        // in the well afterwards
    int32_t pending;  // PendingLines afterwards
    bool restarted;   // both timers count their whole interval from the line on
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinesLine : public ReaderTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(LinesLine, IsHeardRestartsTheTimersAndPutsItsLinesIn)
{
    const LinesCase& c = GetParam();
    side.started = true;
    side.Well.Sounds.SoundsOn = c.soundsOn;
    side.Well.NewGame(1);
    side.Well.StartPlay();
    // The line comes 200 ms after play starts, so timers that the line restarts run 200 ms behind
    // their first schedule.
    support::clock().advance(200);
    // Set after StartPlay so that only the line sees the well as clearing.
    side.Well.Clearing = c.clearing;
    read(c.line);
    const auto sounds = support::audio().log->sounds;
    // Counts only OpponentLine entries, so other sounds in the log do not change the result.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "OpponentLine"), c.heard ? 1 : 0);
    EXPECT_EQ(side.sent, c.acknowledged ? std::vector<std::string>{"Recieved Lines"} : std::vector<std::string>{});
    EXPECT_EQ(side.Well.BlockCount(), c.cells);
    EXPECT_EQ(side.Well.PendingLines, c.pending);
    // Both timers run after the line in every case: restarted, left alone, or waiting on a clear.
    EXPECT_TRUE(side.Well.Timer1.enabled());
    EXPECT_TRUE(side.Well.Timer2.enabled());

    // The fall tick (1500 ms at level 1) brings the first piece, the height
    // timer (2000 ms) its first report: a whole interval after the line when
    // the timers were restarted, else on their old schedule.
    side.Well.Clearing = false;
    const int cells = side.Well.BlockCount();
    // Without a restart, the test looks at 1400 and 1600 ms around the tick due at 1500, then at
    // 1800 and 2000 ms around the report due at 2000. With a restart, each check is 200 ms later,
    // against a tick due at 1700 and a report due at 2200.
    const uint64_t shift = c.restarted ? 200 : 0;
    support::clock().advance(1400 - 200 + shift);
    EXPECT_EQ(side.Well.BlockCount(), cells) << "no tick yet";
    support::clock().advance(200);
    EXPECT_EQ(side.Well.BlockCount(), cells + 4) << "the tick";
    // Cleared so that the next line sent can only be the height report.
    side.sent.clear();
    support::clock().advance(400 - 200);
    EXPECT_TRUE(side.sent.empty()) << "no height report yet";
    support::clock().advance(200);
    EXPECT_EQ(side.sent.size(), 1u) << "the height report";
}

// A count of 0 behaves like any other count except that nothing goes in. During a clear the line
// is acknowledged but neither heard nor restarts the timers, and a count of 2 waits in
// PendingLines. "x" and "-1" are not acknowledged and change nothing.
INSTANTIATE_TEST_SUITE_P(
    MatchReader, LinesLine,
    ::testing::Values(LinesCase{"Zero", "LINES 0", true, false, true, true, 0, 0, true},
                      LinesCase{"ZeroWithoutSounds", "LINES 0", false, false, true, false, 0, 0, true},
                      LinesCase{"ZeroDuringAClear", "LINES 0", true, true, true, false, 0, 0, false},
                      LinesCase{"One", "LINES 1", true, false, true, true, 9, 0, true},
                      LinesCase{"TwoDuringAClearWait", "LINES 2", true, true, true, false, 0, 2, false},
                      LinesCase{"NoCount", "LINES x", true, false, false, false, 0, 0, false},
                      LinesCase{"NegativeSignAlone", "LINES -1", true, false, false, false, 0, 0, false}),
    [](const auto& row) { return std::string(row.param.name); });

// With these options the start line and "Level?" do nothing, "LINES" sends no acknowledgement, and
// no line restarts the watchdog. The side never starts, yet the chat is shown with the prefix set
// after construction, and "QUIT now" is still reported as the opponent leaving.
TEST_F(ReaderTest, TheOnlineOptionsLeaveOutStartLinesAcknowledgementAndWatchdog)
{
    reader.Options.StartLines = false;
    reader.Options.AcknowledgeLines = false;
    reader.Options.RestartsWatchdog = false;
    reader.Options.ChatPrefix = [] { return std::string("Ada says"); };
    side.Well.NewGame(1);
    read("We are playing on level 4;1");
    read("Level?");
    read("LINES 1");
    read("CHAT hi");
    read("QUIT now");
    EXPECT_EQ(side.told, std::vector<std::string>{"left"});
    EXPECT_TRUE(side.sent.empty());
    EXPECT_EQ(side.Screen.ChatRecieve, "Ada says: hi");
}

// One hostile line with what it may cause: the calls after the watchdog, the opponent's height,
// and the number of cells in the mirror.
struct HostileCase {
    const char* name;
    std::string line;
    std::vector<std::string> told;
    int gegnerHeight;
    int mirrorCells;
};

class HostileLine : public ReaderTest, public ::testing::WithParamInterface<HostileCase> {};

// Each line restarts the watchdog first. After that, only the listed calls may follow, and the
// well never holds more than 600 cells.
TEST_P(HostileLine, NeverReachesAnIndexOrASizeUnchecked)
{
    const HostileCase& c = GetParam();
    side.started = true;
    side.mirrorOpen = true;
    side.Well.NewGame(1);
    read(c.line);
    std::vector<std::string> told = {"watchdog"};
    told.insert(told.end(), c.told.begin(), c.told.end());
    EXPECT_EQ(side.told, told);
    EXPECT_EQ(side.Screen.GegnerHeight, c.gegnerHeight);
    EXPECT_EQ(side.mirror.BlockCount(), c.mirrorCells);
    EXPECT_LE(side.Well.BlockCount(), 600);
}

// Joins the pair the given number of times with semicolons: manyPairs(3, "1;2") is "1;2;1;2;1;2".
std::string manyPairs(int pairs, const std::string& pair)
{
    std::string list;
    for (int i = 0; i < pairs; ++i)
        list += (i ? ";" : "") + pair;
    return list;
}

// Heights are held to 0 to 600, even for a count that overflows. A stones line with a column
// outside the well or a row far above puts nothing in, not even its valid pair, and the 2000
// repeated pairs leave 247 cells. QUITTING and LOOSERS act as a leave and a loss. INIT and
// DISCONNECTED sent as lines, and the binary line, do nothing.
INSTANTIATE_TEST_SUITE_P(
    MatchReader, HostileLine,
    ::testing::Values(
        HostileCase{"HugeHeight", "HEIGHT 999999999", {}, 600, 0},
        HostileCase{"NegativeHeight", "HEIGHT -999999999", {}, 0, 0},
        HostileCase{"HeightOverflow", "HEIGHT 99999999999", {}, 600, 0},
        HostileCase{"StonesOutOfTheWell", "FIELD STONES 3;19;12;19", {}, 600, 0},
        HostileCase{"StonesFarAbove", "FIELD STONES 3;-9999", {}, 600, 0},
        HostileCase{"TwoThousandPairs", "FIELD STONES " + manyPairs(2000, "1;2"), {}, 600, 247},
        HostileCase{"LineKillOutOfTheWell", "FIELD LINEKILL 99", {}, 600, 0},
        HostileCase{"LineGapOutOfTheWell", "FIELD LINE x", {}, 600, 0},
        HostileCase{"QuitWithMore", "QUITTING", {"left"}, 600, 0},
        HostileCase{"LooseWithMore", "LOOSERS", {"lost"}, 600, 0},
        HostileCase{"InternalWordInit", "INIT", {}, 600, 0},
        HostileCase{"InternalWordDisconnected", "DISCONNECTED", {}, 600, 0},
        HostileCase{"Binary", std::string("\x01\xff\x00\x7f", 4), {}, 600, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Ten batches of nine lines stay within 600 cells and no higher than 40 rows of 30 pixels above
// the top, and each batch is acknowledged.
TEST_F(ReaderTest, NineLinesAtOnceStayInsideTheWell)
{
    side.started = true;
    side.Well.NewGame(1);
    side.Well.StartPlay();
    for (int i = 0; i < 10; ++i)
        read("LINES 9");
    EXPECT_LE(side.Well.BlockCount(), 600);
    for (const Cell& c : side.Well.Cells)
        EXPECT_GE(c.Top, -40 * 30);
    EXPECT_EQ(std::count(side.sent.begin(), side.sent.end(), "Recieved Lines"), 10);
}

} // namespace
