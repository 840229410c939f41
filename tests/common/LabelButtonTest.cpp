/*
 * Tests LabelButton, which sits exactly over its image. It turns Lime under the mouse and White
 * again on leave, or on being shown again after its window was hidden under the mouse. Detached
 * hover handlers keep a set colour; clicks count only while enabled, and an exception from OnClick
 * becomes an error box.
 */
#include "common/look/LabelButton.h"
#include "tests/support/Support.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct LabelButtonTest : ::testing::Test {
    QWidget window;
    // Declared after window, so the window exists when the button is made as its child, and the
    // window, as its parent, deletes it.
    LabelButton* button = new LabelButton(&window, "Button1", "Image2", QRect(24, 160, 169, 49), 27);
    int clicks = 0;
    LabelButtonTest()
    {
        window.resize(400, 600);
        button->OnClick = [this] { ++clicks; };
    }
    void hover()
    {
        // Sent straight to the button, so hovering needs no shown window and no real mouse.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    void leave()
    {
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(button, &leaveEvent);
    }
};

TEST_F(LabelButtonTest, LiesExactlyOverItsImageAndTurnsLimeUnderTheMouse)
{
    EXPECT_EQ(button->image()->objectName(), "Image2");
    EXPECT_EQ(button->image()->geometry(), button->geometry());
    EXPECT_EQ(button->textColor(), LabelButton::White);
    hover();
    EXPECT_EQ(button->textColor(), LabelButton::Lime);
    leave();
    EXPECT_EQ(button->textColor(), LabelButton::White);
}

TEST_F(LabelButtonTest, WithoutItsHoverHandlersItKeepsItsColour)
{
    // With the hover handlers detached, enter and leave leave the colour as set.
    button->setHoverAttached(false);
    button->setTextColor(0xFF0000);
    hover();
    leave();
    EXPECT_EQ(button->textColor(), 0xFF0000u);
}

TEST_F(LabelButtonTest, IsWhiteAgainWhenShownAfterItsWindowWasHiddenUnderTheMouse)
{
    window.show();
    hover();
    ASSERT_EQ(button->textColor(), LabelButton::Lime);
    window.hide(); // no leave comes for this
    window.show();
    // Showing again resets the colour that the missed leave would have reset.
    EXPECT_EQ(button->textColor(), LabelButton::White);

    // A button without its hover handlers (the paused game's Pause) keeps its colour.
    button->setHoverAttached(false);
    button->setTextColor(0xFF0000);
    window.hide();
    window.show();
    EXPECT_EQ(button->textColor(), 0xFF0000u);
}

TEST_F(LabelButtonTest, ClicksOnlyWhileEnabled)
{
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    button->setEnabled(false);
    // The disabled button ignores the second click, so only the first counts.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(LabelButtonTest, AnErrorInTheActionShowsTheErrorBox)
{
    window.show();
    button->OnClick = [] { throw std::runtime_error("boom"); };
    // The test support expects one error box; the exception thrown in OnClick does not leave
    // mouseClick but shows up as that box's message.
    support::dialogs().expectError();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"boom"});
}

} // namespace
