// The fields of the match lines at their positions, and what a hostile peer
// can put there.
#include "lan/match/MatchLines.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

TEST(MatchLines, TheStartLineCarriesLevelAndSequenceAtTheirPositions)
{
    std::vector<int> sequence(2048, 1);
    sequence[0] = 4, sequence[1] = 0, sequence[2] = 6;
    const std::string line = match::StartLine(3, sequence);
    // The line is the 24-character text "We are playing on level ", the one-digit level, a
    // semicolon and the 2048 sequence digits: 24 + 1 + 1 + 2048 = 2074.
    EXPECT_EQ(line.size(), 2074u);
    EXPECT_EQ(line[24], '3');
    EXPECT_EQ(line[25], ';');
    EXPECT_EQ(line.substr(26, 3), "406");
    int32_t level = 0;
    ASSERT_TRUE(match::StartLevel(line, level));
    EXPECT_EQ(level, 3);
    RandomSource random;
    // Parsing back gives the same 2048 values, so the writer and the parser agree on positions.
    EXPECT_EQ(match::StartSequence(line, random), sequence);
}

TEST(MatchLines, AStartLevelOutsideOneToNineDoesNotConvert)
{
    // A level of 0, a non-digit, a missing digit, a minus, or a line too short to reach the level
    // all fail. level keeps its earlier 7 in each case.
    for (const char* line : {"We are playing on level 0;1", "We are playing on level x;1", "We are playing on level ",
                             "We are playing on level -;1", "We"}) {
        int32_t level = 7;
        EXPECT_FALSE(match::StartLevel(line, level)) << line;
        EXPECT_EQ(level, 7);
    }
}

TEST(MatchLines, ForeignSequenceCharactersAreDrawnAtRandomAndTheLengthIsBounded)
{
    RandomSource random;
    // Characters that are not piece digits take scripted draws in order. In "0x6?", 'x' takes the
    // 5 and '?' takes the 2.
    random.script({5, 2});
    EXPECT_EQ(match::StartSequence("We are playing on level 1;0x6?", random), (std::vector<int>{0, 5, 6, 2}));
    const std::string huge = "We are playing on level 1;" + std::string(16000, '3');
    // Only positions 27 to 10000 are read, so sixteen thousand threes give 10000 - 27 + 1 = 9974
    // values.
    EXPECT_EQ(match::StartSequence(huge, random).size(), 9974u) << "positions 27 to 10000";
}

struct HeightCase {
    std::string line;
    bool converts;
    int32_t rows;
};

TEST(MatchLines, HeightIsClampedToTheWell)
{
    // Negative heights clamp to 0, and anything over 20, even nine digits, clamps to 20. Trailing
    // text after the number, a non-number, or a missing number makes the line fail.
    const HeightCase cases[] = {{"HEIGHT 20", true, 20},       {"HEIGHT 0", true, 0},
                                {"HEIGHT 7", true, 7},         {"HEIGHT -3", true, 0},
                                {"HEIGHT 99999999", true, 20}, {"HEIGHT 999999999", true, 20},
                                {"HEIGHT abc", false, 0},      {"HEIGHT", false, 0},
                                {"HEIGHT 5 junk", false, 0}};
    for (const HeightCase& c : cases) {
        int32_t rows = -99;
        EXPECT_EQ(match::Height(c.line, rows), c.converts) << c.line;
        if (c.converts) {
            EXPECT_EQ(rows, c.rows) << c.line;
        }
    }
}

struct StonesCase {
    std::string list;
    bool accepted;
    Pairs cells;
};

TEST(MatchLines, FieldStonesTakesCompletePairsInsideTheKeptRows)
{
    // Each pair is a column, then a row. A pair is rejected if its column is outside 0 to 9 or its
    // row is outside -40 to 19. One unconvertible or rejected pair drops the whole line.
    const StonesCase cases[] = {
        {"3;19;4;19;4;18;5;18", true, {{3, 19}, {4, 19}, {4, 18}, {5, 18}}},
        {"3;19;4", true, {{3, 19}}},              // a lone last field is left out
        {"3;19;x", true, {{3, 19}}},               // whatever it holds
        {"0;-40;9;19", true, {{0, -40}, {9, 19}}}, // pushed above the top
        {"10;5", false, {}},                       // column out of the well
        {"-1;5", false, {}},
        {"3;20", false, {}},                       // below the floor
        {"3;-41", false, {}},                      // higher than a mirror keeps
        {"3;y;4;5", false, {}},                    // does not convert: the whole line goes
        {"3;99999999999;1;1", false, {}},
        {"", false, {}},
        {";;;", false, {}},
    };
    for (const StonesCase& c : cases) {
        Pairs cells;
        EXPECT_EQ(match::FieldStones("FIELD STONES " + c.list, cells), c.accepted) << c.list;
        if (c.accepted) {
            EXPECT_EQ(cells, c.cells) << c.list;
        }
    }
}

TEST(MatchLines, FieldStonesReadsNoFurtherThanPosition1000)
{
    std::string list;
    // Each round adds "1;2" after a separator, so the list runs far past position 1000, where
    // reading stops.
    for (int i = 0; i < 2000; ++i)
        list += (i ? ";" : "") + std::string("1;2");
    Pairs cells;
    ASSERT_TRUE(match::FieldStones("FIELD STONES " + list, cells));
    EXPECT_EQ(cells.size(), 247u) << "987 characters of '1;2;' hold 246.75 pairs";
}

TEST(MatchLines, LineKillAndLineTakeRowsAndAGapInsideTheWell)
{
    std::vector<int> rows;
    EXPECT_TRUE(match::FieldLineKill("FIELD LINEKILL 17;18;19", rows));
    EXPECT_EQ(rows, (std::vector<int>{17, 18, 19}));
    // Rows must be 0 to 19. An empty field between separators, or an empty list, also fails.
    for (const char* bad : {"FIELD LINEKILL 20", "FIELD LINEKILL -1", "FIELD LINEKILL 1;;2", "FIELD LINEKILL "})
        EXPECT_FALSE(match::FieldLineKill(bad, rows)) << bad;
    int hole = -1;
    EXPECT_TRUE(match::FieldLine("FIELD LINE 7", hole));
    EXPECT_EQ(hole, 7);
    for (const char* bad : {"FIELD LINE x", "FIELD LINE ", "FIELD LINE -1"})
        EXPECT_FALSE(match::FieldLine(bad, hole)) << bad;
    // "FIELD LINE " is eleven characters, so the gap is the one character at position 12, and "71"
    // gives 7.
    EXPECT_TRUE(match::FieldLine("FIELD LINE 71", hole)) << "position 12 only";
    EXPECT_EQ(hole, 7);
}

TEST(MatchLines, LinesCountIsOneDigit)
{
    int32_t n = 0;
    EXPECT_TRUE(match::LinesCount("LINES 2", n));
    EXPECT_EQ(n, 2);
    // Only the one digit after the space is read, so "9999" gives 9.
    EXPECT_TRUE(match::LinesCount("LINES 9999", n));
    EXPECT_EQ(n, 9);
    EXPECT_FALSE(match::LinesCount("LINES -", n));
    EXPECT_FALSE(match::LinesCount("LINES", n));
}

} // namespace
