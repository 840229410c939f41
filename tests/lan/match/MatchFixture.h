/*
 * Sets up a MatchWell for tests with a random source and two callbacks: one records each line the
 * well sends, the other counts top-outs and stops play on each. start sets the piece sequence,
 * then calls NewGame and StartPlay in that order. startWithPiece also advances the virtual clock
 * by one Timer1 interval, so a piece is falling before the test goes on. settle and fillRow plant
 * settled cells straight into the well's cell list. piece, cellsInRow, distinct and
 * sentStartingWith read that state back for assertions.
 */
#pragma once
// A match well driven without a window: seeded or scripted draws, the lines
// it sends recorded, the own loss counted.
#include "lan/match/MatchWell.h"
#include "tests/support/CoreSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct MatchWellTest : ::testing::Test {
    RandomSource random;
    MatchWell well{random};
    std::vector<std::string> sent;
    int topOuts = 0;

    MatchWellTest()
    {
        random.fix(11);
        well.Send = [this](const std::string& line) { sent.push_back(line); };
        // Stopping play inside the handler keeps later timer ticks from moving anything after a
        // loss.
        well.OnTopOut = [this] {
            ++topOuts;
            well.StopPlay();
        };
        well.Sounds.SoundsOn = true;
        well.Sounds.LinekillSoundsOn = true;
    }

    int cs() const { return well.CellSize; }
    void advance(uint64_t ms) { support::clock().advance(ms); }
    const std::vector<std::string>& sounds() const { return support::audio().log->sounds; }

    void start(int level, std::vector<int> sequence)
    {
        well.PieceSequence = std::move(sequence);
        well.NewGame(level);
        well.StartPlay();
    }
    // Starts and lets the first piece enter.
    void startWithPiece(int level, std::vector<int> sequence)
    {
        start(level, std::move(sequence));
        advance(well.Timer1.interval());
        ASSERT_TRUE(well.PieceFalling);
    }

    void settle(int row, int column)
    {
        // Top and Left are pixel positions. Row 2, column 1 gives Top 2*cs and Left BarWidth + cs.
        // The last field starts at 500000 plus the current cell count, so each planted cell gets
        // its own value.
        Cell cell{row * cs(), MatchLayout::BarWidth + column * cs(), "Block0", true, 500000 + well.Cells.size()};
        // While a piece falls, inserting before the last four cells keeps those four entries at
        // the end of the list.
        auto at = well.PieceFalling ? well.Cells.end() - 4 : well.Cells.end();
        well.Cells.insert(at, cell);
    }
    void fillRow(int row, int gap = -1)
    {
        for (int c = 0; c < MatchWell::Columns; ++c)
            if (c != gap)
                settle(row, c);
    }

    std::vector<std::pair<int, int>> piece() const
    {
        std::vector<std::pair<int, int>> out;
        for (int b = 0; b < 4; ++b)
            out.emplace_back(well.RowOf(well.PieceBlock(b)), well.ColumnOf(well.PieceBlock(b)));
        return out;
    }
    int cellsInRow(int row) const
    {
        int n = 0;
        // Cells with a negative Top lie above the well and count in no row.
        for (const Cell& c : well.Cells)
            n += c.Top >= 0 && well.RowOf(c) == row;
        return n;
    }
    // No two cells of the well share a square.
    bool distinct() const
    {
        std::set<std::pair<int, int>> seen;
        for (const Cell& c : well.Cells)
            if (!seen.insert({c.Top, c.Left}).second)
                return false;
        return true;
    }
    std::vector<std::string> sentStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : sent)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
};
