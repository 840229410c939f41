#pragma once
// A single-player game driven without a window: seeded draws, sound
// switches given by the test, the high-score hand-off recorded.
#include "core/engine/SinglePlayerGame.h"
#include "tests/support/CoreSupport.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

struct EngineTest : ::testing::Test {
    RandomSource random;
    SinglePlayerGame game{random};
    bool soundsOn = true;
    bool linekillOn = true;
    std::vector<std::tuple<int, int32_t, int>> highscores;

    EngineTest()
    {
        random.fix(7);
        game.ReadSoundSwitches = [this](bool& s, bool& l) {
            s = soundsOn;
            l = linekillOn;
        };
        game.LangText = [](const std::string& key) { return key == "Win" ? std::string("Won!") : key; };
        game.ShowHighscore = [this](int type, int32_t score, int height) {
            highscores.emplace_back(type, score, height);
        };
    }

    const std::vector<std::string>& sounds() const { return support::audio().log->sounds; }
    void advance(uint64_t ms) { support::clock().advance(ms); }
    int cs() const { return game.CellSize; }

    // Starts an A-type (or B-type) game whose pieces are the given types.
    void start(int level, std::initializer_list<int> pieces, bool aType = true, int height = 1)
    {
        random.script(pieces);
        game.Button3Click(level, aType, height);
    }

    // Starts a game and lets its first piece enter.
    void startWithPiece(int level, std::initializer_list<int> pieces)
    {
        start(level, pieces);
        advance(game.Timer1.interval());
        ASSERT_TRUE(game.PieceFalling);
    }

    // A settled cell, placed before the falling piece's cells.
    void settle(int row, int column)
    {
        Cell cell{row * cs(), game.LeftOffset + column * cs(), "Block0", true, 100000 + game.Cells.size()};
        auto at = game.PieceFalling ? game.Cells.end() - 4 : game.Cells.end();
        game.Cells.insert(at, cell);
    }

    void fillRow(int row, int gap = -1)
    {
        for (int c = 0; c < SinglePlayerGame::Columns; ++c)
            if (c != gap)
                settle(row, c);
    }

    int cellsInRow(int row) const
    {
        int n = 0;
        for (int i = 0; i < game.SettledCount(); ++i)
            n += game.RowOf(game.Cells[size_t(i)]) == row;
        return n;
    }

    // Every cell of the row, the last four included.
    int allInRow(int row) const
    {
        int n = 0;
        for (const Cell& c : game.Cells)
            n += game.RowOf(c) == row;
        return n;
    }

    std::vector<std::pair<int, int>> piece() const
    {
        std::vector<std::pair<int, int>> out;
        for (int b = 0; b < 4; ++b)
            out.emplace_back(game.RowOf(game.PieceBlock(b)), game.ColumnOf(game.PieceBlock(b)));
        return out;
    }

    void key(int vk)
    {
        int k = vk;
        game.FormKeyDown(k);
    }
};
