// The one view of every well: images named by the cells' numbers at their
// places, reused while their cell stays, and the end fill above them.
#include "core/engine/SinglePlayerGame.h"
#include "core/wellview/WellView.h"
#include "lan/match/MatchWell.h"
#include "tests/support/Support.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct WellViewTest : ::testing::Test {
    QWidget window;
    // Held in a unique_ptr so a test can destroy the view before the window and see its images go.
    std::unique_ptr<WellView> view = std::make_unique<WellView>(window);

    QLabel* image(const char* prefix, int n) { return window.findChild<QLabel*>(QString("%1%2").arg(prefix).arg(n)); }
    int imagesNamed(const QString& prefix)
    {
        int count = 0;
        for (QLabel* l : window.findChildren<QLabel*>())
            count += l->objectName().startsWith(prefix);
        return count;
    }
    static Cell cell(int top, int left, const char* bitmap, bool visible = true)
    {
        // One counter shared by every call, so each cell made here gets its own id, across tests
        // too.
        static uint64_t id = 1;
        return Cell{top, left, bitmap, visible, id++};
    }
};

TEST_F(WellViewTest, ImageNShowsCellNAndTheImagesFollowTheNumbering)
{
    std::vector<Cell> cells{cell(570, 20, "Block1"), cell(570, 50, "Block2"), cell(540, 50, "BlockKill1", false)};
    // The second argument is the cell size, as the 30x30 geometries below show.
    view->SyncCells(cells, 30);
    ASSERT_EQ(imagesNamed("StomraObjekt"), 3);
    for (int n = 1; n <= 3; ++n) {
        const Cell& c = cells[size_t(n - 1)];
        QLabel* shown = image("StomraObjekt", n);
        ASSERT_NE(shown, nullptr) << n;
        EXPECT_EQ(shown->geometry(), QRect(c.Left, c.Top, 30, 30)) << n;
        EXPECT_EQ(shown->isVisibleTo(&window), c.Visible) << n;
        EXPECT_FALSE(shown->pixmap().isNull()) << n;
        EXPECT_TRUE(shown->hasScaledContents()) << n;
        EXPECT_TRUE(shown->testAttribute(Qt::WA_TransparentForMouseEvents)) << n;
    }

    // The first cell goes: the others move up a number, the last image goes.
    cells.erase(cells.begin());
    view->SyncCells(cells, 30);
    EXPECT_EQ(imagesNamed("StomraObjekt"), 2);
    // Image 1 now shows what was the second cell, at (50, 570).
    EXPECT_EQ(image("StomraObjekt", 1)->geometry(), QRect(50, 570, 30, 30));
    EXPECT_EQ(image("StomraObjekt", 2)->geometry(), QRect(50, 540, 30, 30));
    EXPECT_EQ(image("StomraObjekt", 3), nullptr);

    view.reset();
    EXPECT_EQ(imagesNamed("StomraObjekt"), 0) << "the view takes its images with it";
}

TEST_F(WellViewTest, AnImageWhoseCellDidNotChangeIsLeftAlone)
{
    std::vector<Cell> cells{cell(0, 0, "Block3"), cell(0, 30, "Block3")};
    view->SyncCells(cells, 30);
    QLabel* first = image("StomraObjekt", 1);
    QLabel* second = image("StomraObjekt", 2);
    // A mark on both pictures: only a picture that is set again loses it.
    first->setPixmap(QPixmap());
    second->setPixmap(QPixmap());

    // Only the second cell changes, in bitmap and in row.
    cells[1].Bitmap = "BlockKill2";
    cells[1].Top = 30;
    view->SyncCells(cells, 30);
    EXPECT_EQ(image("StomraObjekt", 1), first);
    EXPECT_EQ(image("StomraObjekt", 2), second);
    EXPECT_TRUE(first->pixmap().isNull()) << "its picture was not set again";
    EXPECT_FALSE(second->pixmap().isNull());
    EXPECT_EQ(second->geometry(), QRect(30, 30, 30, 30));
}

TEST_F(WellViewTest, TheEndFillRisesFromTheWellsBottomAboveItsCells)
{
    RandomSource random;
    SinglePlayerGame single(random);
    MatchWell match(random);
    struct Case {
        WellEngine& well;
        int left;
    };
    // SinglePlayerGame and MatchWell through the same WellEngine reference, with wells at left 0
    // and left 20.
    for (const Case& c : {Case{single, 0}, Case{match, 20}}) {
        WellView fillView(window);
        c.well.Cells = {cell(570, c.left, "Block0")};
        // Thirteen fill images: ten along row 19 from the left, then three in row 18, so the
        // thirteenth sits at left + 2 × 30.
        c.well.LooseCount = 13;
        fillView.Sync(c.well);
        ASSERT_EQ(imagesNamed("LooseObjekt"), 13) << c.left;
        EXPECT_EQ(image("LooseObjekt", 1)->geometry(), QRect(c.left, 570, 30, 30)) << "row 19 first";
        EXPECT_EQ(image("LooseObjekt", 10)->geometry(), QRect(c.left + 270, 570, 30, 30));
        EXPECT_EQ(image("LooseObjekt", 11)->geometry(), QRect(c.left, 540, 30, 30)) << "then row 18";
        EXPECT_EQ(image("LooseObjekt", 13)->geometry(), QRect(c.left + 60, 540, 30, 30));
        EXPECT_TRUE(image("LooseObjekt", 13)->isVisibleTo(&window));
        // Later children draw above earlier ones, so fill images made after the cell images cover
        // them.
        EXPECT_GT(window.children().indexOf(image("LooseObjekt", 1)), window.children().indexOf(image("StomraObjekt", 1)))
            << "the fill covers the cells";

        // A count of zero removes every fill image but keeps the cell image.
        c.well.LooseCount = 0;
        fillView.Sync(c.well);
        EXPECT_EQ(imagesNamed("LooseObjekt"), 0);
        EXPECT_EQ(imagesNamed("StomraObjekt"), 1);
    }
}

} // namespace
