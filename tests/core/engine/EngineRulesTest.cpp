/*
 * Checks the single-player engine's rules through the EngineTest fixture, with no window. Scripted
 * draws choose the pieces and the B-type pre-fill. The virtual clock drives Timer1 and the waits
 * inside a clear, and keys go through FormKeyDown. Each case builds a board by settling cells
 * straight into Cells ahead of the falling piece's last four, runs the rule, then reads back
 * score, lines, level, sounds, timing and cell places. Cases cover fall intervals, clear scoring
 * and level rises, the B-type countdown and win, pre-fill, turning, drops, entry order, pause and
 * the menu's keys.
 */
#include "tests/core/engine/EngineFixture.h"
#include "platform/core/VirtualKeys.h"
#include "common/game/FallInterval.h"

namespace vk = platform::vk;
using Place = std::pair<int, int>;
using Places = std::vector<Place>;

namespace {

TEST(FallInterval, Levels1To9)
{
    // One interval per level, read at index level - 1. Level 1's 1500 is the wait before the first
    // piece in TheFirstPieceEntersOneFallIntervalAfterTheStart, and later cases take Timer1's
    // interval from here.
    const int32_t expected[] = {1500, 609, 360, 247, 185, 146, 120, 100, 86};
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(FallInterval(level), expected[level - 1]) << "level " << level;
}

// One clear: the level and line count before it, how many bottom rows are full, the two sound
// switches, and the score, level, lines and sound names expected after it.
struct ClearCase {
    int level;
    int linesBefore;
    int rows;
    bool soundsOn, linekillOn;
    int32_t points;
    int levelAfter;
    int linesAfter;
    std::vector<std::string> sounds;
};

class ClearScoring : public EngineTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearScoring, ScoresLevelsAndSounds)
{
    const ClearCase& c = GetParam();
    soundsOn = c.soundsOn;
    linekillOn = c.linekillOn;
    // Three type 0 pieces are scripted. The first has entered at the top, so only the rows filled
    // below are full, and a SettledCount of 0 afterwards shows every filled cell went.
    startWithPiece(c.level, {0, 0, 0});
    game.Lines = c.linesBefore;
    for (int r = 0; r < c.rows; ++r)
        fillRow(19 - r);
    // Sounds from the start are dropped, so only those of the clear are compared.
    support::audio().log->sounds.clear();
    uint64_t before = support::clock().now();
    game.ClearFullRows();
    EXPECT_EQ(game.Score, c.points);
    EXPECT_EQ(game.Level, c.levelAfter);
    EXPECT_EQ(game.Lines, c.linesAfter);
    EXPECT_EQ(sounds(), c.sounds);
    const uint64_t animation = c.levelAfter != c.level ? 3400 : 0;
    // The clear takes 400 ms plus 200 ms a row, and 3400 ms more when the level rises. For
    // example, two rows with a rise from 1 to 2 take 400 + 400 + 3400 = 4200 ms of virtual time.
    EXPECT_EQ(support::clock().now() - before, 400 + 200u * unsigned(c.rows) + animation);
    EXPECT_TRUE(game.Timer1.enabled());
    EXPECT_FALSE(game.Clearing);
    EXPECT_EQ(game.SettledCount(), 0);
    // The fall speed follows the new level, so after a rise to 2 the interval is 609.
    EXPECT_EQ(game.Timer1.interval(), uint32_t(FallInterval(c.levelAfter)));
}

// Points are the level times 100, 225, 350 or 475 for one to four rows, counted at the level
// before any rise: two rows at level 1 give 225, and one row at level 5 gives 500. A rise needs
// lines above ten times the level: 9 + 2 = 11 rises, 8 + 2 = 10 does not, and 17 + 4 = 21 rises
// once only.
INSTANTIATE_TEST_SUITE_P(
    Engine, ClearScoring,
    ::testing::Values(
        ClearCase{3, 0, 1, true, true, 300, 3, 1, {"Linekill"}},
        ClearCase{3, 0, 2, true, true, 675, 3, 2, {"Linekill"}},
        ClearCase{3, 0, 3, true, true, 1050, 3, 3, {"Linekill"}},
        ClearCase{3, 0, 4, true, true, 1425, 3, 4, {"4er"}},
        // The level rises when the lines exceed ten times the level, by one at most.
        ClearCase{1, 9, 2, true, true, 225, 2, 11, {"Levelup"}},
        ClearCase{1, 8, 2, true, true, 225, 1, 10, {"Linekill"}},
        ClearCase{5, 50, 1, true, true, 500, 6, 51, {"Levelup"}},
        ClearCase{5, 49, 1, true, true, 500, 5, 50, {"Linekill"}},
        ClearCase{1, 17, 4, true, true, 475, 2, 21, {"Levelup"}},
        // The clear sounds follow their own switch; the level-up sound follows all sounds.
        ClearCase{1, 9, 2, true, false, 225, 2, 11, {"Levelup"}},
        ClearCase{1, 9, 2, false, true, 225, 2, 11, {}},
        ClearCase{1, 0, 4, false, true, 475, 1, 4, {"4er"}},
        ClearCase{1, 0, 1, true, false, 100, 1, 1, {}}));

TEST_F(EngineTest, LevelUpAnimationEndsWithAThinFrameAndPlainLabels)
{
    startWithPiece(1, {0, 0});
    game.Lines = 10;
    fillRow(19);
    bool sawLevelText = false;
    // The level text is gone before ClearFullRows returns, so OnChanged records whether it was
    // ever shown during the animation.
    game.OnChanged = [&] { sawLevelText |= game.Screen.LevelupVisible && game.Screen.LevelupText == "Level 2"; };
    game.ClearFullRows();
    EXPECT_TRUE(sawLevelText);
    EXPECT_FALSE(game.Screen.LevelupVisible);
    EXPECT_EQ(game.Screen.Shape4Width, 1);
    EXPECT_EQ(game.Screen.Shape4Color, SinglePlayerScreen::SkyBlue);
    EXPECT_EQ(game.Screen.Label2Color, SinglePlayerScreen::Black);
    EXPECT_EQ(game.Screen.LevelLabelColor, SinglePlayerScreen::Black);
    EXPECT_FALSE(game.Screen.LevelBold);
}

TEST_F(EngineTest, BTypeCountsDownToTheWinWithoutChangingTheLevel)
{
    // Height 1: both pre-fill rows come out empty.
    random.script({0});
    // Height 1 gives 20 places. Each draws 9, above the 0 to 4 that fills a place, so the well
    // starts empty.
    random.script(std::deque<int>(20, 9));
    random.script({0, 0, 0});
    game.Button3Click(4, false, 1);
    // A B-type game counts its lines down from 25.
    ASSERT_EQ(game.Lines, 25);
    ASSERT_EQ(game.SettledCount(), 0);
    advance(game.Timer1.interval());
    // With 2 lines left, clearing three rows brings the count to 0, not below it, and wins the
    // game at the same level 4.
    game.Lines = 2;
    for (int r = 0; r < 3; ++r)
        fillRow(19 - r);
    support::audio().log->sounds.clear();
    game.ClearFullRows();
    EXPECT_EQ(game.Lines, 0);
    EXPECT_EQ(game.Level, 4);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Linekill", "Levelup"}));
    ASSERT_EQ(highscores.size(), 1u);
    // The type is 2 here, against 1 for the A-type game played through to its end. The score is
    // the three-row 350 at level 4, that is 1400, and the pre-fill height 1 goes with it.
    EXPECT_EQ(highscores[0], std::make_tuple(2, (125 * 3 - 25) * 4, 1));
    EXPECT_TRUE(game.Screen.MenuVisible);
    EXPECT_FALSE(game.Screen.PanelVisible);
    EXPECT_TRUE(game.MayClose);
    EXPECT_FALSE(game.Timer1.enabled());
    EXPECT_TRUE(game.Cells.empty());
}

TEST_F(EngineTest, WinTextShowsForThreeSecondsAndCloseIsRefusedMeanwhile)
{
    random.script({0});
    random.script(std::deque<int>(20, 9));
    game.Button3Click(1, false, 1);
    advance(game.Timer1.interval());
    game.Lines = 1;
    fillRow(19);
    // The probe fires 1500 ms after the clear begins, inside the win text's display, and disables
    // itself so that it reads the state once.
    platform::Timer probe(1500);
    bool sawWin = false, mayCloseDuringWin = true;
    probe.OnTimer = [&] {
        probe.setEnabled(false);
        sawWin = game.Screen.LevelupVisible && game.Screen.LevelupText == "Won!";
        mayCloseDuringWin = game.MayClose;
    };
    probe.setEnabled(true);
    game.ClearFullRows();
    EXPECT_TRUE(sawWin);
    EXPECT_FALSE(mayCloseDuringWin);
    EXPECT_TRUE(game.MayClose);
}

class PreFill : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreFill, FillsTheBottomTwiceHeightRowsWithHalfTheirPlaces)
{
    // Height 1 to 5, so the well gets 2 * height pre-filled rows.
    const int height = GetParam();
    // Each place draws 0 to 9 and is filled on 0 to 4, then draws its type.
    // Column c draws c: columns 0 to 4 are filled, 5 to 9 not.
    std::deque<int> draws{3};
    // Height 1 scripts 3, then 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9 for row 19, and 0, 1,
    // 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9 for row 18. Each filled place's type draw is line +
    // column.
    for (int line = 0; line < 2 * height; ++line)
        for (int column = 0; column < 10; ++column) {
            draws.push_back(column);
            if (column < 5)
                draws.push_back(line + column);
        }
    random.script(draws);
    game.Button3Click(1, false, height);
    // Every scripted draw must be used up: none missing and none extra.
    EXPECT_EQ(random.scriptedLeft(), 0u) << "each place draws from 0 to 9, and a filled one its type";
    ASSERT_EQ(game.BlockCount(), 10 * height);
    for (int n = 0; n < game.BlockCount(); ++n) {
        const Cell& c = game.Cells[size_t(n)];
        const int line = n / 5, column = n % 5;
        EXPECT_EQ(game.RowOf(c), 19 - line);
        EXPECT_EQ(game.ColumnOf(c), column);
        EXPECT_EQ(c.Bitmap, "Block" + std::to_string((line + column) % 7));
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, PreFill, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(EngineTest, AFullPreFilledRowIsClearedInTheFirstTickAfterTheFirstPieceAndCounts)
{
    // Height 5 has 100 places. The first ten draw 0 and then type 1, filling row 19; the other
    // ninety draw 9 and stay empty. One more 0 follows the places.
    std::deque<int> draws{2};
    for (int place = 0; place < 100; ++place) { // height 5: row 19 full, the rest empty
        draws.push_back(place < 10 ? 0 : 9);
        if (place < 10)
            draws.push_back(1);
    }
    draws.push_back(0);
    random.script(draws);
    game.Button3Click(2, false, 5);
    ASSERT_EQ(allInRow(19), 10);
    bool pieceAtTopDuringFlash = false;
    // OnRepaint fires during the flash, so it records whether the first piece was already at the
    // top while row 19 flashed.
    game.OnRepaint = [&] { pieceAtTopDuringFlash = game.PieceFalling && piece()[0].first == 0; };
    // One fall interval lets the piece enter, and 1000 ms more covers the one-row clear's 600 ms.
    advance(game.Timer1.interval() + 1000);
    EXPECT_TRUE(pieceAtTopDuringFlash);
    EXPECT_EQ(cellsInRow(19), 0);
    // The B-type count starts at 25 and the pre-filled row counts, giving 24. 100 points times
    // level 2 make 200.
    EXPECT_EQ(game.Lines, 24);
    EXPECT_EQ(game.Score, 100 * 2);
}

// One turn: the piece type, the keys pressed before the turn, settled cells placed in its way, the
// sounds switch, the four (row, column) places expected after Up, and the expected beeps.
struct TurnCase {
    const char* name;
    int type;
    std::vector<int> keysBefore; // moves of the entered piece
    std::vector<Place> settled;
    bool soundsOn;
    Places after;
    int beeps;
};

// Gives each case its own name in test output.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class Turning : public EngineTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turning, TurnsPushesBackOrRefuses)
{
    const TurnCase& c = GetParam();
    soundsOn = c.soundsOn;
    startWithPiece(1, {c.type, 0});
    for (int k : c.keysBefore)
        key(k);
    for (auto [row, column] : c.settled)
        settle(row, column);
    key(vk::Up);
    // piece() lists blocks 0 to 3 in order, so the expected places also fix which block went
    // where.
    EXPECT_EQ(piece(), c.after);
    EXPECT_EQ(support::dialogs().beeps(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Turning,
    ::testing::Values(
        // Flat in row 0, its first cell would go above the well: pushed down one row.
        TurnCase{"Type0FlatInRow0", 0, {}, {}, true, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, 0},
        // Upright against a wall, the turned piece would stick out: pushed back in.
        TurnCase{"Type0UprightAtRightWall", 0, {vk::Up, vk::Right, vk::Right, vk::Right, vk::Right}, {}, true,
                 {{1, 9}, {1, 8}, {1, 7}, {1, 6}}, 0},
        TurnCase{"Type0UprightAtLeftWall", 0, {vk::Up, vk::Left, vk::Left, vk::Left, vk::Left, vk::Left}, {}, true,
                 {{1, 3}, {1, 2}, {1, 1}, {1, 0}}, 0},
        // Right of the pivot goes below it, left of it above.
        TurnCase{"Type1Clockwise", 1, {vk::Down, vk::Down}, {}, true, {{1, 5}, {2, 5}, {1, 4}, {1, 3}}, 0},
        TurnCase{"Type4NeverTurns", 4, {}, {}, true, {{0, 4}, {0, 5}, {1, 4}, {1, 5}}, 0},
        TurnCase{"BlockedBeepsWithSounds", 0, {}, {{1, 5}}, true, {{0, 4}, {0, 5}, {0, 6}, {0, 7}}, 1},
        TurnCase{"BlockedSilentWithoutSounds", 0, {}, {{1, 5}}, false, {{0, 4}, {0, 5}, {0, 6}, {0, 7}}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineTest, TurningAtTheFloorPushesThePieceUp)
{
    startWithPiece(1, {0, 0});
    for (int i = 0; i < 19; ++i)
        game.MovePiece(cs(), 0, true);
    ASSERT_EQ(piece().back().first, 19);
    key(vk::Up); // upright, two cells below the floor: pushed up two rows
    EXPECT_EQ(piece(), (Places{{16, 5}, {17, 5}, {18, 5}, {19, 5}}));
}

TEST_F(EngineTest, HardDropOfAFlatBarScoresTwentyStepsTimesTheLevel)
{
    startWithPiece(3, {0, 0});
    uint64_t before = support::clock().now();
    key(vk::Space);
    // A hard drop scores one point per step times the level. The flat bar at row 0 falls 19 rows
    // plus the landing step: 20 * 3 = 60.
    EXPECT_EQ(game.Score, 20 * 3);
    EXPECT_FALSE(game.PieceFalling);
    EXPECT_EQ(piece(), (Places{{19, 4}, {19, 5}, {19, 6}, {19, 7}}));
    EXPECT_EQ(support::clock().now() - before, 20 * 10u) << "about 10 ms a row";
    EXPECT_TRUE(game.Timer1.enabled());
    EXPECT_EQ(sounds(), std::vector<std::string>{"Plock"});
}

TEST_F(EngineTest, SoftDropCountsOnlyWhenDownIsHeldUntilTheLanding)
{
    startWithPiece(2, {0, 0, 0});
    for (int i = 0; i < 20; ++i)
        key(vk::Down); // 19 steps down, then the landing step
    EXPECT_FALSE(game.PieceFalling);
    // Twenty held steps at level 2 score 40, the same rate as a hard drop.
    EXPECT_EQ(game.Score, 20 * 2);

    key(vk::Down); // no piece falls: the next one enters at once
    EXPECT_TRUE(game.PieceFalling);
    for (int i = 0; i < 5; ++i)
        key(vk::Down);
    game.FormKeyUp(vk::Down); // released: those steps no longer count
    advance(uint64_t(game.Timer1.interval()) * 19); // lands on the first piece
    EXPECT_EQ(game.Score, 20 * 2);
}

TEST_F(EngineTest, ARowCompletedByALandingIsClearedInTheNextTickAfterTheNextPieceEnters)
{
    startWithPiece(1, {0, 3});
    // Row 19 gets columns 0 to 5. The flat bar starts over columns 4 to 7, so two moves right put
    // it over 6 to 9, and its landing completes the row.
    for (int c = 0; c < 6; ++c)
        settle(19, c);
    key(vk::Right);
    key(vk::Right);
    key(vk::Space);
    ASSERT_FALSE(game.PieceFalling);
    EXPECT_EQ(cellsInRow(19), 6) << "the landed piece is not yet settled";
    EXPECT_EQ(game.Lines, 0);
    Places pieceDuringFlash;
    game.OnRepaint = [&] { pieceDuringFlash = piece(); };
    advance(game.Timer1.interval());
    EXPECT_EQ(pieceDuringFlash, (Places{{0, 4}, {1, 4}, {1, 5}, {2, 4}})) << "type 3 entered first";
    EXPECT_EQ(game.Lines, 1);
    EXPECT_EQ(cellsInRow(19), 0);
    // 20 for the hard drop at level 1, plus 100 for one row.
    EXPECT_EQ(game.Score, 20 + 100);
}

TEST_F(EngineTest, TheFirstPieceEntersOneFallIntervalAfterTheStart)
{
    start(1, {5, 6});
    // 1499 ms is one short of level 1's interval.
    advance(1499);
    EXPECT_FALSE(game.PieceFalling);
    advance(1);
    EXPECT_TRUE(game.PieceFalling);
    // The first draw is the entering piece and the second is the preview.
    EXPECT_EQ(game.PieceType, 5);
    EXPECT_EQ(game.PreviewType, 6);
}

TEST_F(EngineTest, PausedTextHasABlankBetweenEachTwoCharactersAndHidesTheWell)
{
    game.LangText = [](const std::string&) { return std::string("Pause"); };
    startWithPiece(1, {0, 0});
    key(vk::P);
    EXPECT_EQ(game.Screen.LevelupText, "P a u s e");
    EXPECT_TRUE(game.Screen.LevelupVisible);
    EXPECT_TRUE(game.Screen.PauseButtonRed);
    for (const Cell& c : game.Cells)
        EXPECT_FALSE(c.Visible);
    auto before = piece();
    advance(10000);
    EXPECT_EQ(piece(), before) << "nothing falls while paused";
    key(vk::Pause);
    EXPECT_FALSE(game.Screen.LevelupVisible);
    EXPECT_EQ(piece()[0].first, before[0].first + 1) << "one Tick at once on resume";
    for (const Cell& c : game.Cells)
        EXPECT_TRUE(c.Visible);
}

TEST_F(EngineTest, KeysInTheMenuDoNothingAndAltIsSwallowed)
{
    for (int k : {vk::Left, vk::Right, vk::Up, vk::Down, vk::Space, vk::P, vk::Pause})
        key(k);
    EXPECT_FALSE(game.Screen.LevelupVisible);
    EXPECT_TRUE(game.Cells.empty());
    // FormKeyDown takes the key by reference and sets it to 0 for Alt and F10.
    for (int k : {vk::Alt, vk::F10}) {
        int swallowed = k;
        game.FormKeyDown(swallowed);
        EXPECT_EQ(swallowed, 0);
    }
}

} // namespace
