/*
 * Draws a single-player game with SinglePlayerView on a plain 400x600 black widget and checks what
 * appears. This covers the numbered cell images and their places before and after a row clear, the
 * score and lines labels, the menu callback and end fill on leaving the game, the pause text and
 * button colour, and the level-up text. EngineTest supplies the game and the helpers that start,
 * fill, settle and send keys. The fixture builds the view on the form, records each menu callback
 * into menuShown and shows the captions before the form appears.
 */
#include "core/SinglePlayerView.h"
#include "common/look/LabelButton.h"
#include "platform/Keys.h"
#include "tests/core/engine/EngineFixture.h"
#include "tests/support/Support.h"

#include <QLabel>
#include <QWidget>

namespace vk = platform::vk;

namespace {

// The game drawn on a stand-in for the main window.
struct ViewTest : EngineTest {
    QWidget form;
    std::unique_ptr<SinglePlayerView> view;
    std::vector<bool> menuShown;

    ViewTest()
    {
        form.setFixedSize(400, 600);
        form.setStyleSheet("background: black;");
        view = std::make_unique<SinglePlayerView>(form, game);
        // Each call appends whether the menu is shown, so the order of hides and shows can be
        // compared afterwards.
        view->OnMenuVisible = [this](bool shown) { menuShown.push_back(shown); };
        view->FormShowCaptions();
        form.show();
    }

    // Null when no image carries that number.
    QLabel* cellImage(int n) { return form.findChild<QLabel*>(QString("StomraObjekt%1").arg(n)); }
    QLabel* panelLabel(const char* name) { return form.findChild<QLabel*>(name); }
    int imagesNamed(const QString& prefix)
    {
        int count = 0;
        for (QLabel* l : form.findChildren<QLabel*>())
            count += l->objectName().startsWith(prefix);
        return count;
    }
};

TEST_F(ViewTest, CellImagesAreNamedInOrderAndRenumberedAfterAClear)
{
    startWithPiece(2, {0, 0, 0});
    fillRow(19);
    settle(18, 3);
    view->Sync();
    EXPECT_EQ(imagesNamed("StomraObjekt"), 15);
    ASSERT_NE(cellImage(11), nullptr);
    // Cells are 30 pixels, so (90, 540) is column 3 of row 18, directly above the filled bottom
    // row.
    EXPECT_EQ(cellImage(11)->geometry(), QRect(90, 540, 30, 30)) << "the cell above the full row";
    game.ClearFullRows();
    EXPECT_EQ(imagesNamed("StomraObjekt"), 5);
    // After the clear, the cell drops to row 19: 19 × 30 = 570.
    EXPECT_EQ(cellImage(1)->geometry(), QRect(90, 570, 30, 30)) << "moved down into the cleared row";
    EXPECT_EQ(cellImage(2)->geometry().top(), 0) << "the falling piece is numbers 2 to 5";
    EXPECT_EQ(cellImage(6), nullptr);
    EXPECT_EQ(panelLabel("ScoreLabel")->text(), "200");
    EXPECT_EQ(panelLabel("LinesLabel")->text(), "1");
    support::screenshot(form, "game-in-progress");
}

TEST_F(ViewTest, MenuHidesForTheGameAndTheEndFillCoversTheWell)
{
    startWithPiece(1, {1, 2});
    EXPECT_EQ(menuShown, std::vector<bool>{false});
    EXPECT_TRUE(form.findChild<QWidget*>("Panel1")->isVisible());
    for (int i = 0; i < 5; ++i)
        settle(19 - i, 0);
    // MenuButtonClick returns only once the end fill is done, so this timer fires during the fill
    // and captures a midway count.
    platform::Timer shot(400);
    int looseMidway = 0;
    shot.OnTimer = [&] {
        // Switches itself off so it fires only once.
        shot.setEnabled(false);
        looseMidway = imagesNamed("LooseObjekt");
        support::screenshot(form, "game-end-fill");
    };
    shot.setEnabled(true);
    game.MenuButtonClick();
    EXPECT_GT(looseMidway, 0);
    // Above zero and below the well's 200 cells shows that the fill was caught partway.
    EXPECT_LT(looseMidway, 200);
    EXPECT_EQ(imagesNamed("LooseObjekt"), 0);
    EXPECT_EQ(imagesNamed("StomraObjekt"), 0);
    EXPECT_FALSE(form.findChild<QWidget*>("Panel1")->isVisible());
    EXPECT_EQ(menuShown, (std::vector<bool>{false, true}));
}

TEST_F(ViewTest, PausedTextLiesOverTheHiddenWellAndThePauseButtonTurnsRed)
{
    startWithPiece(1, {3, 4});
    key(vk::P);
    QLabel* text = panelLabel("LevelupLabel");
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(cellImage(1)->isVisible());
    auto* pause = form.findChild<LabelButton*>("PauseButton");
    // 0xFF0000 is pure red; while paused the button also loses its hover handling.
    EXPECT_EQ(pause->textColor(), 0xFF0000u);
    EXPECT_FALSE(pause->hoverAttached());
    support::screenshot(form, "game-paused");
    key(vk::P);
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(pause->textColor(), LabelButton::White);
    EXPECT_TRUE(pause->hoverAttached());
}

TEST_F(ViewTest, LevelUpShowsItsTextAndBlinks)
{
    startWithPiece(1, {5, 6});
    // Ten lines already, so the clear below reaches level 2.
    game.Lines = 10;
    fillRow(19);
    // The level-up text blinks, so it is checked from a timer while the clear runs; afterwards it
    // is hidden.
    platform::Timer shot(450);
    shot.OnTimer = [&] {
        shot.setEnabled(false);
        support::screenshot(form, "game-level-up");
        EXPECT_EQ(panelLabel("LevelupLabel")->text(), "Level 2");
        EXPECT_TRUE(panelLabel("LevelupLabel")->isVisible());
    };
    shot.setEnabled(true);
    game.ClearFullRows();
    EXPECT_EQ(panelLabel("LevelLabel")->text(), "2");
    EXPECT_FALSE(panelLabel("LevelupLabel")->isVisible());
}

} // namespace
