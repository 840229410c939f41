// The high-score, settings and mail windows keep the window that opened them
// disabled while they show: when a window manager minimises one of them,
// activating that window brings it back.
#include "tests/core/WindowsFixture.h"

#include "highscore/HighscoreForm.h"
#include "online/Mail.h"
#include "online/OnlineForm.h"

#include <functional>

namespace {

struct OwnedWindowsTest : WindowsTest {};

TEST_F(OwnedWindowsTest, ActivatingTheDisabledOwnerBringsBackTheMinimisedWindowItWaitsOn)
{
    struct Case {
        const char* name;
        // Opens the window as the program does; gives it and its owner.
        std::function<std::pair<QWidget*, QWidget*>(GameWindows&)> open;
    };
    const Case cases[] = {
        {"settings",
         [](GameWindows& w) {
             click(w.MainForm().Button12);
             return std::pair<QWidget*, QWidget*>{&w.Settings(), &w.MainForm()};
         }},
        {"high scores",
         [](GameWindows& w) {
             click(w.MainForm().Button4);
             return std::pair<QWidget*, QWidget*>{&w.Highscore(), &w.MainForm()};
         }},
        {"mail",
         [](GameWindows& w) {
             w.MainForm().OpenOnline();
             w.Online()->Button12Click();
             return std::pair<QWidget*, QWidget*>{&w.Mail(), w.Online()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const auto [owned, owner] = c.open(*windows);
        ASSERT_TRUE(owned->isVisible());
        ASSERT_FALSE(owner->isEnabled());

        owned->setWindowState(Qt::WindowMinimized);
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(owner, &activation);

        EXPECT_TRUE(owned->isVisible());
        EXPECT_FALSE(owned->isMinimized());
        windows.reset();
    }
}

} // namespace
