// The window that a disabled owner waits on comes back when the owner is
// activated, whatever minimised it.
#include "platform/WindowManagerHints.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace {

// One row of the parameterised test: whether the owner is enabled at activation, whether the
// window was shown and minimised, and the expected outcome.
struct Case {
    const char* name;
    bool ownerEnabled;
    bool windowShown;
    bool windowBack; // shown and not minimised after the activation
};

// Lets gtest print a case by its name instead of its raw bytes in failure messages.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class OwnerActivation : public ::testing::TestWithParam<Case> {};

// Delivers the WindowActivate event to the owner synchronously, so its effect can be checked right
// after the call without pumping the event loop.
void activate(QWidget& owner)
{
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&owner, &activation);
}

TEST_P(OwnerActivation, BringsBackTheWindowOnlyWhileTheOwnerWaitsOnIt)
{
    const Case c = GetParam();
    QWidget owner;
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::askWindowManager(&window, &owner);
    owner.show();
    if (c.windowShown) {
        window.show();
        window.setWindowState(Qt::WindowMinimized);
    }
    owner.setEnabled(c.ownerEnabled);

    activate(owner);

    EXPECT_EQ(window.isVisible() && !window.isMinimized(), c.windowBack);
    EXPECT_EQ(window.isVisible(), c.windowShown) << "a hidden window stays hidden";
}

// The third argument names each test after its case, e.g.
// WindowManagerHints/OwnerActivation.BringsBackTheWindowOnlyWhileTheOwnerWaitsOnIt/DisabledOwnerMinimisedWindow.
INSTANTIATE_TEST_SUITE_P(WindowManagerHints, OwnerActivation,
                         ::testing::Values(Case{"DisabledOwnerMinimisedWindow", false, true, true},
                                           Case{"EnabledOwnerLeavesItMinimised", true, true, false},
                                           Case{"HiddenWindowStaysHidden", false, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WindowManagerHints, AnOwnerGoneOrReplacedNoLongerBringsTheWindowBack)
{
    QWidget window;
    auto first = std::make_unique<QWidget>();
    QWidget second;
    platform::askWindowManager(&window, first.get());
    // A second owner replaces the first rather than adding to it, so activating the first owner
    // below must leave the window minimised.
    platform::askWindowManager(&window, &second);
    // Asking again without an owner keeps the one it has.
    platform::askWindowManager(&window);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    first->setEnabled(false);
    second.setEnabled(false);

    activate(*first);
    EXPECT_TRUE(window.isMinimized()) << "the replaced owner";
    // Destroying the replaced owner must not disturb the link to the current one.
    first.reset();
    activate(second);
    EXPECT_FALSE(window.isMinimized()) << "the owner it has";
}

} // namespace
