// The match well: the shared sequence, the moved column bounds, opponent
// lines from below, the reports to the opponent and the attack after a
// clear, and the lines that arrive while the well is busy.
#include "tests/lan/match/MatchFixture.h"

#include <deque>

namespace {

using Places = std::vector<std::pair<int, int>>;

// Pieces come from the shared sequence first, with the preview one step ahead. Once the sequence
// runs out, pieces are drawn from the random source.
TEST_F(MatchWellTest, BothSidesWalkTheSameSequenceThenDrawAtRandom)
{
    start(3, {3, 0, 6});
    EXPECT_EQ(well.NextPieceType, 3);
    well.SpawnPiece();
    EXPECT_EQ(well.PieceType, 3);
    EXPECT_EQ(well.PreviewType, 0);
    well.SpawnPiece();
    EXPECT_EQ(well.PieceType, 0);
    EXPECT_EQ(well.PreviewType, 6);
    // The first piece past the sequence is drawn as the scripted 5.
    random.script({5});
    well.SpawnPiece();
    EXPECT_EQ(well.PieceType, 6);
    EXPECT_EQ(well.PreviewType, 5) << "past its end the sequence draws at random";

    // NewGame draws the hole column before the first piece, so with no sequence the draws 2 and 4
    // become the hole column and the first piece.
    random.script({2, 4}); // the hole column, then the first piece
    start(3, {});
    EXPECT_EQ(well.NextPieceType, 4) << "an empty sequence draws the first piece too";
}

TEST_F(MatchWellTest, PiecesEnterTwentyPixelsRightOfTheWindowEdge)
{
    // The bar enters at columns 4 to 7, so its Left runs from 20 + 30 × 4 = 140 to 230.
    startWithPiece(1, {0});
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(well.PieceBlock(b).Left, 140 + 30 * b);
        EXPECT_EQ(well.PieceBlock(b).Top, 0);
    }
}

// Columns lie at Left 20 + 30 × column, so column 0 is at 20 and column 9 at 290.
TEST_F(MatchWellTest, ColumnBoundsMoveWithTheOffset)
{
    startWithPiece(1, {0});
    for (int i = 0; i < 5; ++i)
        well.MovePiece(0, cs(), true);
    // From columns 4 to 7 only two moves right fit; a third would put a cell at 20 + 30 × 10 =
    // 320.
    EXPECT_EQ(piece(), (Places{{0, 6}, {0, 7}, {0, 8}, {0, 9}})) << "Left 320 is refused";
    for (int i = 0; i < 9; ++i)
        well.MovePiece(0, -cs(), true);
    // Of the nine moves left, the bar stops at column 0, since one more would put a cell at 20 −
    // 30 = −10.
    EXPECT_EQ(piece(), (Places{{0, 0}, {0, 1}, {0, 2}, {0, 3}})) << "Left -10 is refused";
    well.MovePiece(3 * cs(), 0, true);
    well.RotatePiece(); // upright at the left wall
    well.RotatePiece(); // lying again: pushed back inside
    for (int b = 0; b < 4; ++b) {
        EXPECT_GE(well.PieceBlock(b).Left, 20);
        EXPECT_LT(well.PieceBlock(b).Left, 320);
    }
}

TEST_F(MatchWellTest, TheGapStaysForFourLinesThenIsDrawnAnew)
{
    // The draws are used in this order: gap 3 at NewGame, nine colours for each of four lines,
    // then the new gap 8 for the fifth line and its nine colours.
    std::deque<int> draws{3};                // the gap of NewGame
    draws.insert(draws.end(), 36, 0);        // the colours of four lines
    draws.push_back(8);                      // the new gap
    draws.insert(draws.end(), 9, 0);         // the fifth line's colours
    random.script(draws);
    start(1, {0});
    well.LinesArrived(5);
    // Five lines of nine cells make 45.
    EXPECT_EQ(well.BlockCount(), 45);
    for (int row = 15; row <= 19; ++row) {
        EXPECT_EQ(cellsInRow(row), 9) << "row " << row;
        const int gap = row == 19 ? 8 : 3;
        for (const Cell& c : well.Cells)
            if (well.RowOf(c) == row) {
                EXPECT_NE(well.ColumnOf(c), gap) << "row " << row;
            }
    }
    // A batch plays its sound once, not once per line.
    EXPECT_EQ(sounds(), std::vector<std::string>{"OpponentLine"}) << "one sound for the batch";
    EXPECT_TRUE(well.Timer1.enabled());
    EXPECT_TRUE(well.Timer2.enabled());
}

TEST_F(MatchWellTest, ALineShowsItsFlashColourForHalfASecond)
{
    start(1, {0});
    settle(19, 0);
    well.HoleColumn = 5;
    std::vector<std::string> seen;
    // Looks at the well 250 ms into the line, halfway through its flash.
    platform::Timer look(250);
    look.OnTimer = [&] {
        look.setEnabled(false);
        seen.push_back(well.Cells.back().Bitmap);
        seen.push_back(well.Timer1.enabled() ? "running" : "stopped");
    };
    look.setEnabled(true);
    const uint64_t before = support::clock().now();
    well.LinesArrived(1);
    // LinesArrived returns only after the line has gone in, here after 500 ms of clock.
    EXPECT_EQ(support::clock().now() - before, 500u);
    EXPECT_EQ(seen, (std::vector<std::string>{"BlockKill1", "stopped"}));
    EXPECT_EQ(well.RowOf(well.Cells[0]), 18) << "every cell rises a row";
    EXPECT_EQ(cellsInRow(19), 9);
    // After the flash, the row takes an ordinary block bitmap.
    EXPECT_EQ(well.Cells.back().Bitmap.substr(0, 5), "Block");
    EXPECT_NE(well.Cells.back().Bitmap, "BlockKill1");
}

struct PushCase {
    const char* name;
    std::vector<std::pair<int, int>> stack; // settled cells (row, column)
    int pieceDown;                           // rows the square falls before the line
    Places pieceAfter;
};

class PiecePushedByALine : public MatchWellTest, public ::testing::WithParamInterface<PushCase> {};

// The square enters at columns 4 and 5, rows 0 and 1, with the gap at column 0, and falls
// pieceDown rows before the line arrives.
TEST_P(PiecePushedByALine, RisesWithTheStackSoThatNoTwoCellsMeet)
{
    const PushCase& c = GetParam();
    random.script({0}); // the gap in column 0
    startWithPiece(1, {4});
    for (auto [row, column] : c.stack)
        settle(row, column);
    well.MovePiece(c.pieceDown * cs(), 0, false);
    well.LinesArrived(1);
    EXPECT_EQ(piece(), c.pieceAfter);
    EXPECT_TRUE(distinct());
    EXPECT_TRUE(well.FullRows().empty());
}

// For example, falling 8 rows puts the square in rows 8 and 9. The stack at row 10 then rises into
// row 9, so the square goes up to rows 7 and 8.
INSTANTIATE_TEST_SUITE_P(
    MatchWell, PiecePushedByALine,
    ::testing::Values(
        // The stack rises into the piece's squares: the piece moves up with it.
        PushCase{"JustAboveTheStack", {{10, 4}, {10, 5}}, 8, {{7, 4}, {7, 5}, {8, 4}, {8, 5}}},
        // Nothing under it: the piece stays where it is.
        PushCase{"WellAboveTheStack", {{19, 4}}, 8, {{8, 4}, {8, 5}, {9, 4}, {9, 5}}},
        // Alone in the well on the floor: it moves up and the row comes under it.
        PushCase{"AloneOnTheFloor", {}, 18, {{17, 4}, {17, 5}, {18, 4}, {18, 5}}},
        // On the floor beside settled cells: it rises too, instead of the new
        // row being made in its squares.
        PushCase{"OnTheFloorBesideTheStack", {{19, 8}, {19, 9}}, 18, {{17, 4}, {17, 5}, {18, 4}, {18, 5}}}),
    [](const auto& row) { return std::string(row.param.name); });

// The settled row 1 right under the bar rises into row 0, so the bar goes to row −1. At the next
// tick it cannot fall and lands above the top, which ends the match.
TEST_F(MatchWellTest, APieceLiftedAboveTheTopEndsTheMatchWhenItLands)
{
    startWithPiece(1, {0}); // the bar in row 0
    for (int column = 4; column < 8; ++column)
        settle(1, column);
    well.LinesArrived(1);
    EXPECT_EQ(well.RowOf(well.PieceBlock(0)), -1);
    advance(well.Timer1.interval());
    EXPECT_EQ(topOuts, 1);
}

TEST_F(MatchWellTest, ACellThatAClearBringsDownFromAboveTheTopLiftsThePieceThatHasJustEntered)
{
    startWithPiece(1, {0, 0}); // the bar has just entered row 0, columns 4 to 7
    // Opponent lines have pushed an overhang up: its top cell stands above
    // the top, over column 5, with nothing under it until row 2; the row that
    // the last piece completed waits at the bottom.
    settle(-1, 5);
    settle(-1, 6);
    settle(2, 5);
    settle(3, 5);
    fillRow(19);
    bool alwaysDistinct = true;
    platform::Timer look(20);
    // Checks every 20 ms during the clear that no two cells share a square.
    look.OnTimer = [&] { alwaysDistinct = alwaysDistinct && distinct(); };
    look.setEnabled(true);
    well.ClearFullRows();
    look.setEnabled(false);
    EXPECT_TRUE(alwaysDistinct) << "two cells shared a square during the clear";
    EXPECT_TRUE(distinct());
    // The two cells from row −1 come down into row 0 at columns 5 and 6, under the bar, so the bar
    // rises to row −1.
    EXPECT_EQ(piece(), (Places{{-1, 4}, {-1, 5}, {-1, 6}, {-1, 7}})) << "the piece rises, as before an opponent line";
    EXPECT_EQ(cellsInRow(0), 2);
    advance(well.Timer1.interval());
    EXPECT_EQ(topOuts, 1) << "it lands above the top";
}

struct ClearCase {
    int level;
    int rows;
    int32_t points;
    std::vector<std::string> lines;
    std::vector<std::string> sounds;
};

class MatchClear : public MatchWellTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(MatchClear, ScoresAndAttacksWithOneLineLessThanItCleared)
{
    const ClearCase& c = GetParam();
    startWithPiece(c.level, {0, 0, 0});
    for (int r = 0; r < c.rows; ++r)
        fillRow(19 - r);
    // The sound log is emptied so that only the sounds of the clear are compared.
    support::audio().log->sounds.clear();
    well.ClearFullRows();
    EXPECT_EQ(well.Score, c.points);
    EXPECT_EQ(well.Lines, c.rows);
    EXPECT_EQ(well.Level, c.level) << "no level-up in a match";
    EXPECT_EQ(sentStartingWith("LINES"), c.lines);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_FALSE(well.Clearing);
    EXPECT_TRUE(well.Timer1.enabled());
}

// Four rows play "4er" in place of "Linekill".
INSTANTIATE_TEST_SUITE_P(MatchWell, MatchClear,
                         ::testing::Values(ClearCase{1, 1, 100, {}, {"Linekill"}},
                                           ClearCase{1, 2, 225, {"LINES 1"}, {"Linekill"}},
                                           ClearCase{2, 3, 700, {"LINES 2"}, {"Linekill"}},
                                           ClearCase{5, 4, 2375, {"LINES 3"}, {"4er"}}));

// With sharing on, the cleared rows go out at once as one LINEKILL line, and the attack follows
// 800 ms later.
TEST_F(MatchWellTest, SharingReportsTheClearedRowsBeforeTheFlashAndAttacksAfterTheRowsHaveGone)
{
    startWithPiece(1, {0, 0, 0});
    well.FieldSharing = true;
    fillRow(18);
    fillRow(19);
    std::vector<std::pair<std::string, uint64_t>> timed;
    // Height reports are left out, so that only the field and attack lines are timed.
    well.Send = [&](const std::string& line) {
        if (line.rfind("HEIGHT", 0) != 0)
            timed.emplace_back(line, support::clock().now());
    };
    const uint64_t start = support::clock().now();
    well.ClearFullRows();
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0], (std::pair<std::string, uint64_t>{"FIELD LINEKILL 18;19", start}));
    EXPECT_EQ(timed[1], (std::pair<std::string, uint64_t>{"LINES 1", start + 800}));
}

TEST_F(MatchWellTest, LinesThatArriveDuringAClearGoInAfterItWithOneSound)
{
    startWithPiece(1, {0, 0, 0});
    fillRow(18);
    fillRow(19);
    platform::Timer during(100);
    // 100 ms into the clear, two lines arrive and wait in PendingLines.
    during.OnTimer = [&] {
        during.setEnabled(false);
        well.LinesArrived(2);
        EXPECT_EQ(well.PendingLines, 2);
    };
    during.setEnabled(true);
    support::audio().log->sounds.clear();
    well.ClearFullRows();
    EXPECT_EQ(sentStartingWith("LINES"), std::vector<std::string>{"LINES 1"});
    // First the clear's sound, then one sound for the lines that waited.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Linekill", "OpponentLine"}));
    EXPECT_EQ(well.PendingLines, 0);
    // Rows 18 and 19 now hold the two opponent lines, nine cells each.
    EXPECT_EQ(cellsInRow(18), 9);
    EXPECT_EQ(cellsInRow(19), 9);
    EXPECT_FALSE(well.Clearing);
    EXPECT_TRUE(well.Timer1.enabled());
    EXPECT_TRUE(well.Timer2.enabled());
}

// Lines acknowledged while earlier ones are still going in are not lost.
struct BusyCase {
    const char* name;
    bool clear;       // the first lines wait for a clear
    uint32_t at;      // when the further line arrives
};

class LinesWhileInserting : public MatchWellTest, public ::testing::WithParamInterface<BusyCase> {};

// Two lines go in, either after a clear or at once, and a third arrives while they are going in;
// all three rows must end up in the well.
TEST_P(LinesWhileInserting, GoInToo)
{
    const BusyCase& c = GetParam();
    start(1, {});
    if (c.clear) {
        advance(well.Timer1.interval());
        fillRow(19);
        platform::Timer first(50);
        first.OnTimer = [&] {
            first.setEnabled(false);
            well.LinesArrived(2);
        };
        first.setEnabled(true);
        platform::Timer later(c.at);
        later.OnTimer = [&] {
            later.setEnabled(false);
            well.LinesArrived(1);
        };
        later.setEnabled(true);
        well.ClearFullRows();
    } else {
        platform::Timer later(c.at);
        later.OnTimer = [&] {
            later.setEnabled(false);
            well.LinesArrived(1);
        };
        later.setEnabled(true);
        well.LinesArrived(2);
    }
    int opponentRows = 0;
    for (int row = 0; row < 20; ++row)
        opponentRows += cellsInRow(row) == 9;
    EXPECT_EQ(opponentRows, 3);
    EXPECT_EQ(well.PendingLines, 0);
    EXPECT_FALSE(well.Clearing);
    EXPECT_TRUE(well.Timer1.enabled());
    EXPECT_TRUE(distinct());
}

INSTANTIATE_TEST_SUITE_P(MatchWell, LinesWhileInserting,
                         ::testing::Values(BusyCase{"AfterAClear", true, 1000}, BusyCase{"FromTheReader", false, 700}),
                         [](const auto& row) { return std::string(row.param.name); });

// The match ends 200 ms into a batch of three. The rest of the batch puts nothing in, the timers
// stay off, and no FIELD line goes out.
TEST_F(MatchWellTest, AnEndDuringALineLeavesTheWellAlone)
{
    start(1, {});
    settle(19, 0);
    platform::Timer end(200);
    end.OnTimer = [&] {
        end.setEnabled(false);
        well.StopPlay();
        well.FreeAllCells();
    };
    end.setEnabled(true);
    well.LinesArrived(3);
    EXPECT_TRUE(well.Cells.empty());
    EXPECT_FALSE(well.Timer1.enabled());
    EXPECT_FALSE(well.Timer2.enabled());
    EXPECT_TRUE(sentStartingWith("FIELD").empty());
}

// Play begins 300 ms into a batch that arrived before play. The timers wait until the batch is in,
// so no Tick falls between its rows.
TEST_F(MatchWellTest, PlayThatBeginsWhileLinesGoInWaitsForThemToFinish)
{
    well.PieceSequence = {};
    well.NewGame(1);
    platform::Timer begin(300);
    bool timersOnWhileInserting = false;
    begin.OnTimer = [&] {
        begin.setEnabled(false);
        well.StartPlay();
        timersOnWhileInserting = well.Timer1.enabled() || well.Timer2.enabled();
    };
    begin.setEnabled(true);
    well.LinesArrived(2); // before play: they go in at once, with the timers off
    EXPECT_FALSE(timersOnWhileInserting) << "no Tick between the rows of a batch";
    EXPECT_EQ(well.BlockCount(), 18);
    EXPECT_TRUE(well.Timer1.enabled()) << "switched on once the lines are in";
    EXPECT_TRUE(well.Timer2.enabled());
}

// The end comes 100 ms into a lose fill that started after play stopped, and the fill puts no
// further row in.
TEST_F(MatchWellTest, TheLoseFillStopsWhenAnEndTakesTheWellAwayMeanwhile)
{
    start(1, {});
    platform::Timer end(100);
    end.OnTimer = [&] {
        end.setEnabled(false);
        well.StopPlay();
        well.FreeAllCells();
    };
    well.StopPlay();
    end.setEnabled(true);
    well.LoseFill();
    EXPECT_EQ(well.LooseCount, 0) << "no row of the fill after the end";
}

// After thirty calls of nine lines, the well holds at most Columns × (Rows + RowsKeptAbove) cells,
// and none sits more than RowsKeptAbove rows above the top.
TEST_F(MatchWellTest, AFloodOfLinesStaysWithinWhatTheWellKeeps)
{
    start(1, {});
    for (int i = 0; i < 30; ++i)
        well.LinesArrived(9); // each call fills the waiting count before it goes in
    EXPECT_LE(well.BlockCount(), int(MatchWell::Columns * (MatchWell::Rows + MatchWell::RowsKeptAbove)));
    for (const Cell& c : well.Cells)
        EXPECT_GE(c.Top, -MatchWell::RowsKeptAbove * cs());
    EXPECT_TRUE(distinct());
    EXPECT_TRUE(well.Timer1.enabled());
}

// The square lands at columns 4 and 5, rows 18 and 19, and is reported as column;row pairs in its
// block order.
TEST_F(MatchWellTest, ALandedPieceIsReportedInBlockOrder)
{
    startWithPiece(1, {4, 0});
    well.FieldSharing = true;
    well.HardDrop();
    EXPECT_EQ(sentStartingWith("FIELD STONES"), std::vector<std::string>{"FIELD STONES 4;18;5;18;4;19;5;19"});
}

struct WholeFieldCase {
    const char* name;
    bool pieceFalling;
    std::vector<std::pair<int, int>> cells;
    std::vector<std::string> lines;
};

class WholeField : public MatchWellTest, public ::testing::WithParamInterface<WholeFieldCase> {};

// Only settled cells are reported: the falling piece is left out, and with nothing settled no line
// is sent.
TEST_P(WholeField, ReportsEveryCellThatIsNotFalling)
{
    const WholeFieldCase& c = GetParam();
    if (c.pieceFalling)
        startWithPiece(1, {0});
    else
        start(1, {0});
    for (auto [row, column] : c.cells)
        settle(row, column);
    well.SendWholeField();
    EXPECT_EQ(sent, c.lines);
}

// A cell pushed above the top reports a negative row, as in "3;-2".
INSTANTIATE_TEST_SUITE_P(
    MatchWell, WholeField,
    ::testing::Values(WholeFieldCase{"BesideAFallingPiece", true, {{19, 0}, {19, 1}}, {"FIELD STONES 0;19;1;19"}},
                      // Without a falling piece the last four cells count too.
                      WholeFieldCase{"WithoutAFallingPiece", false, {{19, 0}, {19, 1}}, {"FIELD STONES 0;19;1;19"}},
                      WholeFieldCase{"PushedAboveTheTop", false, {{-2, 3}}, {"FIELD STONES 3;-2"}},
                      WholeFieldCase{"NothingSettled", true, {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MatchWellTest, AFullWellGoesOutInLinesThatNoReaderCuts)
{
    start(1, {});
    // Rows −40 to 19 are 60 rows of 10 columns, 600 cells.
    for (int row = -40; row < 20; ++row)
        fillRow(row);
    well.SendWholeField();
    size_t pairs = 0;
    for (const std::string& line : sent) {
        ASSERT_EQ(line.rfind("FIELD STONES ", 0), 0u);
        EXPECT_LE(line.size(), 1000u);
        // Pairs are counted from the separators: n pairs have 2n − 1 semicolons.
        pairs += (size_t(std::count(line.begin(), line.end(), ';')) + 1) / 2;
    }
    EXPECT_EQ(pairs, 600u);
    // 600 pairs do not fit in one line of at most 1000 characters, so more than one line is sent.
    EXPECT_GT(sent.size(), 1u);
}

TEST_F(MatchWellTest, HeightReportLeavesTheFallingPieceOut)
{
    // The height timer reports 2000 ms after play starts; with only the falling piece in the well,
    // the height is 20.
    startWithPiece(1, {0, 0});
    advance(2000 - well.Timer1.interval());
    EXPECT_EQ(sentStartingWith("HEIGHT"), std::vector<std::string>{"HEIGHT 20"});
    // A settled cell in row −1 makes the height −1.
    settle(-1, 0);
    well.Timer2Timer();
    EXPECT_EQ(sentStartingWith("HEIGHT").back(), "HEIGHT -1");
}

TEST_F(MatchWellTest, NewGameStartsAFreshMatch)
{
    startWithPiece(4, {1, 2});
    fillRow(19);
    well.Score = 99;
    well.PendingLines = 3;
    well.FieldSharing = true;
    well.StopPlay();
    // NewGame clears the cells, score, lines, waiting lines, sharing and clearing, and takes the
    // new level. It walks the sequence from its start again, so the first piece is 1.
    well.NewGame(2);
    EXPECT_EQ(well.BlockCount(), 0);
    EXPECT_EQ(well.Score, 0);
    EXPECT_EQ(well.Lines, 0);
    EXPECT_EQ(well.PendingLines, 0);
    EXPECT_FALSE(well.FieldSharing);
    EXPECT_FALSE(well.Clearing);
    EXPECT_EQ(well.Level, 2);
    // At level 2 the fall tick is 609 ms.
    EXPECT_EQ(well.Timer1.interval(), 609u);
    EXPECT_EQ(well.NextPieceType, 1);
    EXPECT_FALSE(well.Timer1.enabled()) << "NewGame starts nothing";
    EXPECT_TRUE(sent.empty()) << "and sends nothing";
}

} // namespace
