// The high-score and settings windows keep the main window disabled while
// they show: when a window manager minimises one of them, activating the
// main window brings it back.
#include "tests/core/WindowsFixture.h"

#include "highscore/HighscoreForm.h"

namespace {

struct OwnedWindowsTest : WindowsTest {};

TEST_F(OwnedWindowsTest, ActivatingTheDisabledMainWindowBringsBackTheMinimisedWindowItWaitsOn)
{
    const struct {
        const char* name;
        LabelButton* TMainForm::*button;
        QWidget& (*window)(GameWindows&);
    } cases[] = {
        {"settings", &TMainForm::Button12, [](GameWindows& w) -> QWidget& { return w.Settings(); }},
        {"high scores", &TMainForm::Button4, [](GameWindows& w) -> QWidget& { return w.Highscore(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        click(main().*c.button);
        QWidget& owned = c.window(*windows);
        ASSERT_TRUE(owned.isVisible());
        ASSERT_FALSE(main().isEnabled());

        owned.setWindowState(Qt::WindowMinimized);
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&main(), &activation);

        EXPECT_TRUE(owned.isVisible());
        EXPECT_FALSE(owned.isMinimized());
        windows.reset();
    }
}

} // namespace
