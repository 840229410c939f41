// A single-player game through the program's real windows: Start in the
// menu, keys on the main window, the end in the high-score window, and the
// entry in the table file.
#include "core/engine/RandomSource.h"
#include "highscore/HighscoreFile.h"
#include "highscore/HighscoreForm.h"
#include "tests/core/WindowsFixture.h"

#include <QSpinBox>

namespace {

struct WholeGame : WindowsTest {};

TEST_F(WholeGame, ATopOutEntersTheATypeTableWithTheNameTyped)
{
    writeSettings({"0", "1", "1", "0", "1", "0", "0", "English"});
    start();
    gameRandom().fix(3);
    gameRandom().script(std::deque<int>(40, 4)); // squares only
    click(main().findChild<LabelButton*>("Button1"));
    main().findChild<QSpinBox*>("SpinEdit1")->setValue(2);
    click(main().findChild<LabelButton*>("Button3"));
    ASSERT_TRUE(main().Game.Timer1.enabled());
    // Nine squares dropped in columns 4-5 fill them up to row 2; the tenth
    // cannot fall and ends the game. The name prompt comes at the end.
    support::dialogs().type("  Ada Lovelace  ");
    for (int square = 0; square < 10; ++square) {
        support::clock().advance(main().Game.Timer1.interval());
        support::pressKey(main(), Qt::Key_Space);
    }
    ASSERT_FALSE(main().Game.Timer1.enabled()) << "the game has ended";
    const int32_t score = main().Game.Score;
    EXPECT_EQ(score, 2 * (19 + 17 + 15 + 13 + 11 + 9 + 7 + 5 + 3));
    EXPECT_TRUE(windows->Highscore().isVisible());
    EXPECT_FALSE(main().isEnabled()) << "the main window waits for the table";
    const auto table = ReadHighscoreFile(ATypPath(userData), 10);
    EXPECT_EQ(table[0], (HighscoreEntry{"Ada Lovelace", score}));
    EXPECT_EQ(table[1].Points, 0);
    windows->Highscore().close();
    EXPECT_TRUE(main().isEnabled());
    EXPECT_TRUE(main().Game.MayClose);
}

} // namespace
