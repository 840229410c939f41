/*
 * Checks what the engine does when the player acts during its timed sequences. A row clear, the
 * level-up animation, the win text and the end animation all wait on the virtual clock inside the
 * call that starts them. So a click scheduled with At runs while ClearFullRows or MenuButtonClick
 * has not yet returned. Each case then reads the board, timer, screen flags and score to see which
 * steps still ran. Further cases cover the exit prompt, when closing is allowed, failures while
 * reading settings or showing the high-score window, restart, and a whole game played by keys
 * until it tops out.
 */
#include "platform/core/AppLifetime.h"
#include "platform/core/Errors.h"
#include "platform/core/VirtualKeys.h"
#include "tests/core/engine/EngineFixture.h"

namespace vk = platform::vk;

namespace {

// Runs action once, at the given virtual time from now.
struct At {
    // The lambda reaches the timer through this, so an At must stay where it was built and stay
    // alive until its time has passed. Disabling the timer first keeps the action to a single run.
    platform::Timer timer;
    At(uint32_t ms, std::function<void()> action) : timer(ms)
    {
        timer.OnTimer = [this, action] {
            timer.setEnabled(false);
            action();
        };
        timer.setEnabled(true);
    }
};

// The wait to interrupt, when Menu is clicked, whether the clear raises the level, and the score
// expected after leaving.
struct LeaveCase {
    const char* wait;
    uint32_t menuAt;        // ms after the clear began
    bool levelUp;
    int32_t scoreAfter;     // what the left game's score shows
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.wait; }

class LeavingDuringAClear : public EngineTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingDuringAClear, StopsTheClearAfterThatWaitAndTouchesNothingMore)
{
    const LeaveCase& c = GetParam();
    startWithPiece(1, {0, 0, 0});
    if (c.levelUp)
        game.Lines = 10;
    // Two full rows at level 1 are worth 225 if the clear gets that far.
    fillRow(19);
    fillRow(18);
    At menu(c.menuAt, [this] { game.MenuButtonClick(); });
    game.ClearFullRows();
    // After ClearFullRows returns, nothing of the clear may be left running.
    EXPECT_FALSE(game.Clearing);
    EXPECT_FALSE(game.Timer1.enabled());
    EXPECT_TRUE(game.Cells.empty());
    EXPECT_TRUE(game.Screen.MenuVisible);
    EXPECT_EQ(game.Score, c.scoreAfter);
    // Ten more seconds would let any leftover wait of the clear finish and turn Timer1 back on.
    advance(10000);
    EXPECT_FALSE(game.Timer1.enabled()) << "nothing of the clear switched the timer on again";
    EXPECT_TRUE(game.Cells.empty());
}

// Menu at 100 or 300 ms, inside the flashes, leaves the score at 0. At 500 ms, while rows move
// down, or at 1000 ms, in the level-up animation, the 225 points are already added, so they are
// added between 300 and 500 ms.
INSTANTIATE_TEST_SUITE_P(
    Engine, LeavingDuringAClear,
    ::testing::Values(LeaveCase{"FirstFlash", 100, false, 0}, LeaveCase{"SecondFlash", 300, false, 0},
                      LeaveCase{"LevelUpAnimation", 1000, true, 225}, LeaveCase{"MoveDown", 500, false, 225}),
    [](const auto& row) { return std::string(row.param.wait); });

TEST_F(EngineTest, ANewGameStartedInsideTheLevelUpAnimationIsLeftAlone)
{
    startWithPiece(1, {0, 0});
    game.Lines = 10;
    fillRow(19);
    // Menu early in the animation; its end sequence runs 3.8 s; then Start.
    At menu(500, [this] { game.MenuButtonClick(); });
    // 5000 ms comes after the menu at 500 ms plus its 3.8 s end sequence. The new game is a level
    // 4 A-type game whose pieces are type 2.
    At restart(5000, [this] {
        random.script({2, 2, 2});
        game.Button3Click(4, true, 1);
    });
    game.ClearFullRows();
    // ClearFullRows returns only after the level-up animation, yet it must not stop or reset the
    // game started inside it.
    EXPECT_TRUE(game.Timer1.enabled()) << "the new game runs";
    EXPECT_TRUE(game.Screen.PanelVisible);
    EXPECT_FALSE(game.Clearing);
    EXPECT_EQ(game.Level, 4);
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.Lines, 0);
    EXPECT_EQ(game.Screen.Shape4Width, 1) << "the animation itself ran to its end";
    // Two seconds pass level 4's 247 ms interval, so the new game's first piece has entered.
    advance(2000);
    EXPECT_TRUE(game.PieceFalling);
    EXPECT_EQ(game.PieceType, 2);
}

// Where the probe lands: a clear's flash, a level-up animation, the two parts of the end
// animation, or a B-type win's text.
enum class Phase { Flash, LevelUp, EndFill, EndWait, WinWait };

struct RefusalCase {
    const char* name;
    Phase phase;
    uint32_t at;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PauseAndRestartRefused : public EngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PauseAndRestartRefused, DuringClearsAndEndSequences)
{
    const RefusalCase& c = GetParam();
    // A B-type game with an empty well. After level 1's 1500 ms the first piece is in, and with 1
    // line left the single full row wins.
    if (c.phase == Phase::WinWait) {
        random.script({0});
        random.script(std::deque<int>(20, 9));
        game.Button3Click(1, false, 1);
        advance(1500);
        game.Lines = 1;
    } else {
        startWithPiece(1, {0, 0, 0});
        if (c.phase == Phase::LevelUp)
            game.Lines = 10;
    }
    fillRow(19);
    // A restart starts a new game, which reads the sound switches again.
    int newGames = 0;
    // This is set after the start, so only a restart during the probe would be counted.
    game.ReadSoundSwitches = [&](bool& s, bool& l) {
        ++newGames;
        s = l = true;
    };
    bool pauseShown = false, probed = false;
    // Pause, restart and the P key are each tried at the chosen time. A red pause button after
    // either pause attempt would show it was accepted.
    At probe(c.at, [&] {
        probed = true;
        game.PauseButtonClick();
        pauseShown = game.Screen.PauseButtonRed;
        game.RestartButtonClick();
        int k = vk::P;
        game.FormKeyDown(k);
        pauseShown |= game.Screen.PauseButtonRed;
    });
    // The end phases come from leaving through Menu; the others come from the clear of the full
    // row.
    if (c.phase == Phase::EndFill || c.phase == Phase::EndWait)
        game.MenuButtonClick();
    else
        game.ClearFullRows();
    ASSERT_TRUE(probed);
    EXPECT_FALSE(pauseShown);
    EXPECT_EQ(newGames, 0) << "restarted";
}

TEST_F(EngineTest, RestartWhilePausedDoesNothing)
{
    startWithPiece(2, {3, 3});
    key(vk::Down);
    // The cell Ids taken here show afterwards that the board was not rebuilt.
    const std::vector<Cell> cells = game.Cells;
    const int32_t score = game.Score;
    key(vk::P);
    ASSERT_FALSE(game.Timer1.enabled());
    int newGames = 0;
    game.ReadSoundSwitches = [&](bool&, bool&) { ++newGames; };
    game.RestartButtonClick();
    EXPECT_EQ(newGames, 0);
    EXPECT_FALSE(game.Timer1.enabled()) << "still paused";
    EXPECT_TRUE(game.Screen.PauseButtonRed);
    ASSERT_EQ(game.Cells.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(game.Cells[i].Id, cells[i].Id);
    EXPECT_EQ(game.Score, score);
    EXPECT_TRUE(game.PieceFalling);
}

INSTANTIATE_TEST_SUITE_P(Engine, PauseAndRestartRefused,
                         ::testing::Values(RefusalCase{"Flash", Phase::Flash, 100},
                                           RefusalCase{"LevelUp", Phase::LevelUp, 1500},
                                           RefusalCase{"EndFill", Phase::EndFill, 300},
                                           RefusalCase{"EndWait", Phase::EndWait, 2000},
                                           RefusalCase{"WinWait", Phase::WinWait, 1500}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineTest, ExitAnsweredNoLetsTheGameGoOnBehindTheBox)
{
    startWithPiece(1, {0, 0});
    const int rowBefore = piece()[0].first;
    // The No answer comes after 4500 ms pass with the box open. At level 1's 1500 ms interval, the
    // piece falls three rows meanwhile.
    support::dialogs().answer(platform::BoxAnswer::No, [this] { advance(3 * 1500); });
    game.ExitButtonClick();
    EXPECT_EQ(piece()[0].first, rowBefore + 3);
    EXPECT_FALSE(platform::applicationTerminated());
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Confirmation);
    EXPECT_EQ(support::dialogs().boxes()[0].text, "QuitPrompt");

    support::dialogs().answer(platform::BoxAnswer::Yes);
    game.ExitButtonClick();
    EXPECT_TRUE(platform::applicationTerminated());
}

TEST_F(EngineTest, MenuWhilePausedEndsTheGameAndThePauseButtonFollowsTheMouseAgain)
{
    startWithPiece(1, {0, 0});
    key(vk::P);
    // Pausing turns the button red and detaches it from the mouse; Menu must restore both.
    ASSERT_FALSE(game.Screen.PauseHoverAttached);
    game.MenuButtonClick();
    EXPECT_TRUE(game.Screen.PauseHoverAttached);
    EXPECT_FALSE(game.Screen.PauseButtonRed);
    EXPECT_TRUE(highscores.empty()) << "a game left through Menu makes no entry";
}

TEST_F(EngineTest, ClosingIsRefusedDuringTheEndAnimationAndAllowedAfterIt)
{
    startWithPiece(1, {0, 0});
    bool mayCloseDuring = true;
    // At 1000 ms, the end animation started by MenuButtonClick is still running.
    At probe(1000, [&] { mayCloseDuring = game.MayClose; });
    game.MenuButtonClick();
    EXPECT_FALSE(mayCloseDuring);
    EXPECT_TRUE(game.MayClose);
}

TEST_F(EngineTest, MayCloseComesBackEvenWhenTheHighScoreWindowFails)
{
    // The failure passes out of EndGame, yet MayClose is expected to be true afterwards.
    game.ShowHighscore = [](int, int32_t, int) { throw platform::IoError("ATyp.dat is damaged"); };
    startWithPiece(1, {0, 0});
    EXPECT_THROW(game.EndGame(true), platform::IoError);
    EXPECT_TRUE(game.MayClose);
}

TEST_F(EngineTest, AStartThatCannotReadItsSettingsReturnsToTheMenu)
{
    game.ReadSoundSwitches = [](bool&, bool&) { throw platform::IoError("Settings.dat is missing"); };
    support::dialogs().expectError();
    // guarded is expected to catch the IoError and report it, leaving the menu shown with no game
    // running.
    platform::guarded([this] { game.Button3Click(1, true, 1); });
    EXPECT_TRUE(game.Screen.MenuVisible);
    EXPECT_FALSE(game.Screen.PanelVisible);
    EXPECT_FALSE(game.Timer1.enabled());

    game.ReadSoundSwitches = [](bool& s, bool& l) { s = l = true; };
    startWithPiece(1, {0, 0});
    // The second failure comes from restarting a running game, which must also empty the well.
    game.ReadSoundSwitches = [](bool&, bool&) { throw platform::IoError("Settings.dat is missing"); };
    support::dialogs().expectError();
    platform::guarded([this] { game.RestartButtonClick(); });
    EXPECT_TRUE(game.Screen.MenuVisible);
    EXPECT_FALSE(game.Screen.PanelVisible);
    EXPECT_TRUE(game.Cells.empty());
    // One error report for each failed start.
    EXPECT_EQ(support::dialogs().errors().size(), 2u);
}

TEST_F(EngineTest, RestartKeepsTheStartLevelAndTypeAndStartsAfresh)
{
    // The flat bar's hard drop scores 60 at level 3, so a restart must bring the score back to 0
    // while keeping level 3.
    startWithPiece(3, {0, 0, 0, 0});
    key(vk::Space);
    ASSERT_GT(game.Score, 0);
    game.RestartButtonClick();
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.Level, 3);
    EXPECT_TRUE(game.Cells.empty());
    EXPECT_TRUE(game.Timer1.enabled());
}

// A whole A-type game at level 1 with squares only, played by keys until it
// tops out. Worked out by hand: five squares side by side, each hard-dropped
// 18 rows (19 points each), fill rows 18 and 19; the next Tick clears them
// (225 points, 2 lines). Then squares stacked in columns 4-5 drop 19, 17,
// 15, 13, 11, 9, 7, 5 and 3 points; the fifteenth cannot fall and ends it.
TEST_F(EngineTest, AWholeGamePlayedByKeysUntilItTopsOut)
{
    start(1, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4});
    // Squares enter over columns 4 and 5, so four lefts, two lefts, none, two rights and four
    // rights put the five across columns 0 to 9.
    const std::vector<std::vector<int>> firstFive = {
        {vk::Left, vk::Left, vk::Left, vk::Left}, {vk::Left, vk::Left}, {}, {vk::Right, vk::Right},
        {vk::Right, vk::Right, vk::Right, vk::Right}};
    for (const auto& moves : firstFive) {
        advance(1500); // the next square enters
        ASSERT_TRUE(game.PieceFalling);
        for (int k : moves)
            key(k);
        key(vk::Space);
    }
    // Five drops of 19 at level 1.
    EXPECT_EQ(game.Score, 95);
    advance(1500); // the sixth square enters, then the two rows go
    EXPECT_EQ(game.Lines, 2);
    // 95 plus 225 for the two rows.
    EXPECT_EQ(game.Score, 320);
    key(vk::Space);
    for (int square = 7; square <= 14; ++square) {
        advance(1500);
        key(vk::Space);
    }
    // The sixth square's 19 and the next eight's 17 down to 3 add 99 to 320.
    EXPECT_EQ(game.Score, 419);
    EXPECT_TRUE(highscores.empty());
    advance(1500); // the fifteenth square enters over the stack
    key(vk::Space); // it cannot fall: the game ends
    EXPECT_EQ(game.Score, 419);
    EXPECT_EQ(game.Lines, 2);
    EXPECT_EQ(game.Level, 1);
    ASSERT_EQ(highscores.size(), 1u);
    // Type 1 for an A-type game, with height 0.
    EXPECT_EQ(highscores[0], std::make_tuple(1, 419, 0));
    EXPECT_TRUE(game.Screen.MenuVisible);
    EXPECT_FALSE(game.Timer1.enabled());
    // One Plock for each of the fourteen landed squares, then Meep as the game ends.
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "Plock"), 14);
    EXPECT_EQ(sounds().back(), "Meep");
}

} // namespace
