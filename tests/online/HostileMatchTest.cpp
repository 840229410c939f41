// A server that passes on what no opponent's game sends during a match:
// the program stays alive, shows no box (a dropped link: at most the one of
// the timers' writes), keeps every number inside the well, and the window
// always plays on, returns to its lobby or ends.
#include "MatchFixture.h"

namespace online_test {
namespace {

// Names the three ends a hostile case may lead to; each case states the one it must reach.
enum class Outcome { Playing, Lobby, Ended };

struct HostileMatchCase {
    const char* name;
    bool play; // the count has run
    // The hostile step itself, run on the fixture after watch() has begun.
    std::function<void(OnlineMatchTest&)> act;
    Outcome outcome;
    // Cases without checks of their own use this no-op.
    std::function<void(OnlineMatchTest&)> check = [](OnlineMatchTest&) {};
    // The link drops: the writes of the match's timers may show their one box.
    bool linkDrops = false;
};

void PrintTo(const HostileMatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileMatch : public OnlineMatchTest, public ::testing::WithParamInterface<HostileMatchCase> {};

// Runs one hostile case, waits for its outcome, then checks the bounds that every case must keep.
TEST_P(HostileMatch, StaysWithinTheWellAndReachesAnEndOrPlaysOn)
{
    writeSettings(kAllOn);
    // play decides whether the case begins in play or at the start, before the count.
    GetParam().play ? toPlay() : toStart();
    watch();
    // The error box is expected before act runs, so the one box that a dropped link may show does
    // not fail the case.
    if (GetParam().linkDrops)
        support::dialogs().expectError();
    GetParam().act(*this);
    switch (GetParam().outcome) {
    case Outcome::Playing:
        // Playing goes on for three more seconds, after which the match panel must still be shown
        // and Timer2 still enabled.
        run(3000);
        ASSERT_TRUE(online);
        EXPECT_TRUE(match().PanelShown());
        EXPECT_TRUE(well().Timer2.enabled());
        break;
    case Outcome::Lobby:
        ASSERT_TRUE(runUntil([this] { return online && online->Lobby.Shown(); }, 30000));
        EXPECT_FALSE(match().PanelShown());
        break;
    case Outcome::Ended:
        ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 30000));
        // One more second after the end shows that the main window was not shown a second time.
        run(1000);
        EXPECT_EQ(mainWindow.shown, 1);
        EXPECT_TRUE(released());
        break;
    }
    EXPECT_FALSE(platform::applicationTerminated());
    if (GetParam().linkDrops) {
        // At most one box may appear, and any box must be the "Not connected." error.
        EXPECT_LE(support::dialogs().boxes().size(), 1u);
        for (const std::string& error : support::dialogs().errors())
            EXPECT_EQ(error, "Not connected.");
        EXPECT_EQ(support::dialogs().errors().size(), support::dialogs().boxes().size());
        support::dialogs().reset(); // the box may not have come before the end
    }
    EXPECT_TRUE(support::dialogs().boxes().empty());
    if (online) {
        // The well holds no more blocks than its visible and kept rows times its columns, plus
        // four.
        EXPECT_LE(well().BlockCount(), (MatchWell::Rows + MatchWell::RowsKeptAbove) * MatchWell::Columns + 4);
        // GegnerHeight stays within 0 to 600, whatever HEIGHT the server sends.
        EXPECT_GE(match().Screen.GegnerHeight, 0);
        EXPECT_LE(match().Screen.GegnerHeight, 600);
    }
    GetParam().check(*this);
}

// Builds a FIELD STONES line whose pairs all lie inside the well: column i % 10 and row 19 - i %
// 20, e.g. i = 23 gives "3;16;".
std::string fieldStones(int pairs)
{
    std::string line = "FIELD STONES ";
    for (int i = 0; i < pairs; ++i)
        line += std::to_string(i % 10) + ";" + std::to_string(19 - i % 20) + ";";
    return line;
}

size_t mirrorCells(OnlineMatchTest& t)
{
    // Gives zero when the view has no opponent's field.
    return t.view().OpponentsField() ? t.view().OpponentsField()->Cells.Cells.size() : 0;
}

// How often the count began: the times "5" came up.
int countsBegun(const OnlineMatchTest& t)
{
    int n = 0;
    std::string before;
    for (const auto& s : t.timeline) {
        // Counts each entry into "5" once, so a status that stays "5" over several timeline
        // entries counts as one count.
        n += s.status == "5" && before != "5";
        before = s.status;
    }
    return n;
}

INSTANTIATE_TEST_SUITE_P(
    Online, HostileMatch,
    ::testing::Values(
        HostileMatchCase{"ReadyTwiceCountsOnce", false, [](auto& test) { test.serve({"READY", "READY", "READY"}); },
                         Outcome::Playing,
                         [](auto& test) {
                             // Three READY lines start one count, send one GET FIELD YES and cause
                             // one track switch.
                             EXPECT_EQ(countsBegun(test), 1);
                             EXPECT_EQ(test.count("GET FIELD YES"), 1u);
                             EXPECT_EQ(test.mainWindow.trackSwitches, 1);
                         }},
        HostileMatchCase{"HeightFarBeyondTheWell", true, [](auto& test) { test.serve({"HEIGHT 999999999"}); },
                         Outcome::Playing, [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 600); }},
        HostileMatchCase{"HeightFarAboveTheWell", true, [](auto& test) { test.serve({"HEIGHT -99999999"}); },
                         Outcome::Playing, [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 0); }},
        HostileMatchCase{"FieldStonesWith2000PairsFillTheMirrorNoFurtherThanItsCap", true,
                         [](auto& test) {
                             // SEND FIELD comes first, then 8000 pairs over four lines; the mirror
                             // takes some of them but never more than MaxCells.
                             test.serve({"SEND FIELD"});
                             for (int i = 0; i < 4; ++i)
                                 test.serve({fieldStones(2000)});
                         },
                         Outcome::Playing,
                         [](auto& test) {
                             EXPECT_GT(mirrorCells(test), 200u);
                             EXPECT_LE(mirrorCells(test), OpponentWell::MaxCells);
                         }},
        HostileMatchCase{"FieldStonesOutsideTheWellAreDroppedWhole", true,
                         [](auto& test) {
                             // Each of the first four lines has one bad pair (column 10, row 20,
                             // row -41 or "x") and is dropped along with its good 1;19, so only
                             // "2;-40" is kept.
                             test.serve({"SEND FIELD", "FIELD STONES 1;19;10;5", "FIELD STONES 1;19;3;20",
                                      "FIELD STONES 1;19;3;-41", "FIELD STONES 1;19;x;2", "FIELD STONES 2;-40"});
                         },
                         Outcome::Playing,
                         [](auto& test) {
                             ASSERT_EQ(mirrorCells(test), 1u) << "only the cell 40 rows above the top";
                             // Row -40 times 30 gives a Top of -1200.
                             EXPECT_EQ(test.view().OpponentsField()->Cells.Cells[0].Top, -1200);
                         }},
        HostileMatchCase{"FieldLinekillWithARowTwiceAndRowsOutOfOrder", true,
                         [](auto& test) {
                             // A row named twice, rows out of order, row 20 and a non-number must
                             // not grow the mirror past its three cells.
                             test.serve({"SEND FIELD", "FIELD STONES 1;19;2;18;3;17", "FIELD LINEKILL 19;19;17",
                                      "FIELD LINEKILL 20", "FIELD LINE x"});
                         },
                         Outcome::Playing, [](auto& test) { EXPECT_LE(mirrorCells(test), 3u); }},
        HostileMatchCase{"ATorrentOfOpponentLines", true,
                         [](auto& test) {
                             for (int i = 0; i < 12; ++i)
                                 test.game.server.sendLine(0, "LINES 9");
                             test.run(60000);
                         },
                         Outcome::Lobby, [](auto& test) { EXPECT_EQ(test.count("LOOSE"), 1u) << "buried: the own loss"; }},
        HostileMatchCase{"CloseDuringTheCount", false,
                         [](auto& test) {
                             // The close comes during the count, so the window ends and the
                             // timers' writes may show the one box.
                             test.game.server.sendLine(0, "READY");
                             test.game.server.close(0);
                         },
                         Outcome::Ended, [](auto&) {}, true},
        HostileMatchCase{"ResetDuringPlay", true, [](auto& test) { test.game.server.reset(0); }, Outcome::Ended,
                         [](auto&) {}, true},
        HostileMatchCase{"LooseThenCloseStillWinsBeforeTheConnectionEnds", true,
                         [](auto& test) {
                             // LOOSE is read before the close is noticed, so the win is shown
                             // first, then the lost connection.
                             test.game.server.sendLine(0, "LOOSE");
                             test.game.server.close(0);
                         },
                         Outcome::Ended,
                         [](auto& test) {
                             EXPECT_TRUE(test.whenStatus("You win!"));
                             EXPECT_TRUE(test.whenStatus("Connection to the server lost."));
                         }},
        HostileMatchCase{"LinesAfterTheMatchDrawRepeatInTheLobby", true,
                         [](auto& test) { test.serve({"QUIT"}); test.run(5000); test.serve({"HEIGHT 3", "LINES 2"}); },
                         Outcome::Lobby,
                         [](auto& test) {
                             // After QUIT and five seconds in the lobby, the late HEIGHT and LINES
                             // are answered by one REPEAT and no second.
                             EXPECT_EQ(test.lastSent(), "REPEAT");
                             EXPECT_EQ(test.count("REPEAT"), 1u) << "never twice in a row";
                         }}),
    [](const auto& row) { return std::string(row.param.name); });

using HostileStart = OnlineMatchTest;

TEST_F(HostileStart, AnEndlessNameShowsWhatTheLineHolds)
{
    // A name of 5000 letters, with the digits after it, makes a line far longer than the 1000
    // positions that are read.
    toStart("START 3;" + std::string(5000, 'n') + ";4444");
    // "START " fills positions 1 to 6, and positions 7 to 1000 hold 994 characters; taking away
    // "3;" leaves 992 letters of the name.
    EXPECT_EQ(text(view().LabelOpponent).size(), 992u) << "positions 7 to 1000, less the level and its \";\"";
    EXPECT_TRUE(match().Well.PieceSequence.empty()) << "the digits lay beyond position 1000";
    serve({"CHAT hello"});
    // The received chat text begins with the name's letters.
    EXPECT_EQ(match().Screen.ChatRecieve.substr(0, 3), "nnn");
}

} // namespace
} // namespace online_test
