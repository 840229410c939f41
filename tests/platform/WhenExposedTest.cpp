/*
 * Tests that whenFirstExposed runs its step once, from the event loop after the window has been
 * painted, and never again on a later show. A window that is already exposed still gets its step
 * deferred rather than run inside the call.
 */
#include "platform/WhenExposed.h"
#include "tests/support/Support.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class CountedWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(WhenFirstExposed, TheStepRunsOnceTheWindowIsPaintedOnTheScreenAndOnlyOnce)
{
    CountedWindow window;
    window.resize(200, 100);
    int runs = 0, paintsAtTheStep = -1;
    platform::whenFirstExposed(window, [&] {
        ++runs;
        paintsAtTheStep = window.paints;
    });
    // A predicate that never holds makes pumpUntil simply run the event loop for the whole 100 ms.
    support::clock().pumpUntil([] { return false; }, 100);
    EXPECT_EQ(runs, 0) << "not shown yet";

    window.show();
    EXPECT_EQ(runs, 0) << "not from within the show";
    ASSERT_TRUE(support::clock().pumpUntil([&] { return runs > 0; }, 2000));
    // At least one paint had happened when the step ran, so the step follows the first paint.
    EXPECT_GE(paintsAtTheStep, 1);

    window.hide();
    window.show();
    support::clock().pumpUntil([] { return false; }, 100);
    EXPECT_EQ(runs, 1);
}

TEST(WhenFirstExposed, AWindowAlreadyOnTheScreenRunsTheStepFromTheEventLoop)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(support::clock().pumpUntil([&] { return window.windowHandle()->isExposed(); }, 2000));
    int runs = 0;
    platform::whenFirstExposed(window, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(support::clock().pumpUntil([&] { return runs == 1; }, 2000));
}

} // namespace
