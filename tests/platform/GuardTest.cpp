/*
 * Checks three helpers. ReleaseGate holds back a release requested while a handler runs inside it
 * until that handler returns. guarded runs a handler, catches whatever it throws and shows the
 * default error box. Generation hands out tokens that stop matching once next() is called.
 */
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "tests/support/Support.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window that releases itself through its gate.
class SelfReleasingWindow : public QWidget {
public:
    // The release deletes the window through the event loop, so it disappears only when events are
    // processed.
    SelfReleasingWindow() : gate([this] { deleteLater(); }) {}
    platform::ReleaseGate gate;
};

TEST(ReleaseGate, AWindowIsFreedOnlyAfterTheHandlerWaitingInsideItReturns)
{
    QPointer<SelfReleasingWindow> window = new SelfReleasingWindow;
    platform::Timer closer(50);
    bool stillThereAfterWait = false;
    // Fires after 50 ms, inside the 200 ms Delay, so the release is requested while the handler
    // still runs; it disables itself to fire once.
    closer.OnTimer = [&] {
        closer.setEnabled(false);
        window->gate.requestRelease();
    };
    closer.setEnabled(true);
    window->gate.run([&] {
        platform::Delay(200); // the release is asked for during this wait
        stillThereAfterWait = !window.isNull();
    });
    EXPECT_TRUE(stillThereAfterWait);
    // Processing events runs the deferred delete that the gate let through after the handler
    // returned.
    support::clock().processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST(ReleaseGate, ReleasesAtOnceWhenNoHandlerRunsAndDropsLaterHandlers)
{
    int released = 0, ran = 0;
    platform::ReleaseGate gate([&] { ++released; });
    gate.requestRelease();
    EXPECT_EQ(released, 1);
    // After a release, run() refuses new handlers and returns false, and a second request does not
    // call the release again.
    EXPECT_FALSE(gate.run([&] { ++ran; }));
    gate.requestRelease();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(ran, 0);
}

TEST(Guarded, AnErrorStopsTheHandlerAndShowsTheDefaultErrorBox)
{
    struct Case {
        std::function<void()> handler;
        std::string message;
    } cases[] = {
        {[] { throw platform::IoError("File not found: Settings.dat"); }, "File not found: Settings.dat"},
        {[] { throw std::runtime_error("plain"); }, "plain"},
        {[] { throw 42; }, "Unknown error."},
    };
    // guarded returns false on any throw and shows the message of IoError or std::runtime_error; a
    // thrown int gives "Unknown error.". A handler that returns normally gives true.
    for (const auto& c : cases) {
        support::dialogs().reset();
        support::dialogs().expectError();
        EXPECT_FALSE(platform::guarded(c.handler));
        EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(platform::guarded([] {}));
}

TEST(Generation, TellsWhetherTheGameIsStillTheSame)
{
    platform::Generation game;
    auto token = game.current();
    EXPECT_TRUE(game.still(token));
    game.next();
    EXPECT_FALSE(game.still(token));
}

} // namespace
