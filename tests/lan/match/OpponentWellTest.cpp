// The mirror's cells: where reports put them, one colour per report, rows
// removed and inserted, and the bound on what a peer can make it hold.
#include "lan/match/OpponentWell.h"
#include "tests/support/CoreSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Each test gets a fresh mirror built on a random source that is fixed at 2 before any test
// scripts it.
struct MirrorTest : ::testing::Test {
    RandomSource random;
    OpponentWell mirror{random};
    MirrorTest() { random.fix(2); }

    // Lists each cell's (Left, Top) in the order of Cells, so the expectations also check the
    // order in which cells are kept.
    std::vector<std::pair<int, int>> places() const
    {
        std::vector<std::pair<int, int>> out;
        for (const Cell& c : mirror.Cells)
            out.emplace_back(c.Left, c.Top);
        return out;
    }
};

TEST_F(MirrorTest, AReportShowsInOneColourWithoutTheMatchWellsOffset)
{
    random.script({5});
    mirror.AddStones({{3, 19}, {4, 19}, {4, 18}, {5, 18}});
    // A cell lies at 30 times its column and row, with no offset added: stone (3, 19) gives (90,
    // 570).
    EXPECT_EQ(places(), (std::vector<std::pair<int, int>>{{90, 570}, {120, 570}, {120, 540}, {150, 540}}));
    for (const Cell& c : mirror.Cells)
        EXPECT_EQ(c.Bitmap, "Block5");
}

TEST_F(MirrorTest, AnInsertedLineLiftsEveryCellAndFillsTheBottomRowButItsGap)
{
    mirror.AddStones({{0, 19}, {0, -3}});
    mirror.InsertLine(7);
    EXPECT_EQ(mirror.Cells[0].Top, 540);
    // Row -3 sat at -90; lifted by one row it is at -120 and is not dropped.
    EXPECT_EQ(mirror.Cells[1].Top, -120) << "kept above the visible area";
    std::set<int> lefts;
    for (size_t i = 2; i < mirror.Cells.size(); ++i) {
        EXPECT_EQ(mirror.Cells[i].Top, 570);
        lefts.insert(mirror.Cells[i].Left);
    }
    // Gap 7 would have been Left 210, so the new bottom row holds the nine other columns.
    EXPECT_EQ(lefts, (std::set<int>{0, 30, 60, 90, 120, 150, 180, 240, 270}));
}

TEST_F(MirrorTest, RemovedRowsGoAndTheCellsAboveComeDown)
{
    mirror.AddStones({{0, 19}, {1, 18}, {2, 17}, {3, 10}, {4, -1}});
    // Rows 18 and 19 lose their cells, and each cell above comes down two rows: row 17 to 19
    // (570), row 10 to 12 (360), and row -1 to 1 (30).
    mirror.RemoveLines({18, 19});
    EXPECT_EQ(places(), (std::vector<std::pair<int, int>>{{60, 570}, {90, 360}, {120, 30}}))
        << "a cell above the top is never part of a removed row";
    mirror.RemoveLines({5});
    EXPECT_EQ(places(), (std::vector<std::pair<int, int>>{{60, 570}, {90, 360}, {120, 60}}))
        << "an empty row still lowers the cells above it";
    // Only the cells above row 13 come down, and by one row: 360 to 390 and 60 to 90.
    mirror.RemoveLines({13, 13});
    EXPECT_EQ(places(), (std::vector<std::pair<int, int>>{{60, 570}, {90, 390}, {120, 90}}))
        << "a row named twice counts once";
}

TEST_F(MirrorTest, HoldsNoMoreThanItsRowsCan)
{
    std::vector<std::pair<int, int>> full;
    for (int i = 0; i < 700; ++i)
        full.emplace_back(i % 10, 19);
    mirror.AddStones(full);
    // 700 stones spread over ten columns of row 19 are cut at MaxCells.
    EXPECT_EQ(mirror.Cells.size(), OpponentWell::MaxCells);
    for (int i = 0; i < 100; ++i)
        mirror.InsertLine(i % 10);
    EXPECT_LE(mirror.Cells.size(), OpponentWell::MaxCells);
    // After a hundred inserted lines, no cell has been lifted above the rows kept over the top.
    for (const Cell& c : mirror.Cells)
        EXPECT_GE(c.Top, -WellEngine::RowsKeptAbove * 30);
}

} // namespace
