/*
 * Checks the platform clock through Timer, Delay and TickCount. A parameterized table drives a 100
 * ms Timer on the shared virtual clock from support and records the virtual time of each tick.
 * Further tests check four things: Delay lets timers fire in time order, including the timer whose
 * handler is waiting; tick counts wrap; ending the application cuts waits short; and a deferred
 * delete waits until the handler returns. The RealClock tests run in real time, and those that
 * need Timer to follow RealClock install it with setClock and put the virtual clock back before
 * leaving.
 */
#include "platform/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "platform/core/RealClock.h"
#include "tests/support/Support.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using platform::Timer;

namespace {

// A timer that writes the virtual time of each of its ticks.
struct RecordingTimer {
    // Starts disabled; each script enables it when ticks should begin.
    Timer timer{100};
    std::vector<uint64_t> ticks;
    RecordingTimer()
    {
        // Records virtual time, so the expected lists hold exact milliseconds counted from the
        // clock's start at 0.
        timer.OnTimer = [this] { ticks.push_back(support::clock().now()); };
    }
};

struct TimerCase {
    const char* name;
    std::function<void(RecordingTimer&)> script; // runs on the virtual clock
    std::vector<uint64_t> expected;
};

// Lets googletest print a case by its name instead of dumping its bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerSemantics : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerSemantics, TicksAtTheExpectedTimes)
{
    RecordingTimer t;
    GetParam().script(t);
    EXPECT_EQ(t.ticks, GetParam().expected);
}

auto& vc() { return support::clock(); }

INSTANTIATE_TEST_SUITE_P(
    FormTimer, TimerSemantics,
    ::testing::Values(
        TimerCase{"RunsPeriodically", [](RecordingTimer& test) { test.timer.setEnabled(true); vc().advance(350); },
                  {100, 200, 300}},
        TimerCase{"EnablingARunningTimerDoesNothing",
                  [](RecordingTimer& test) {
                      test.timer.setEnabled(true);
                      vc().advance(60);
                      // Enabling again at 60 keeps the tick due at 100; the run ends at 120,
                      // before the next one.
                      test.timer.setEnabled(true);
                      vc().advance(60);
                  },
                  {100}},
        TimerCase{"OffThenOnRestartsTheFullInterval",
                  [](RecordingTimer& test) {
                      test.timer.setEnabled(true);
                      vc().advance(60);
                      test.timer.setEnabled(false);
                      // Off and on at 60 restarts the count from there, so the first tick comes at
                      // 160 and the run ends at 210.
                      test.timer.setEnabled(true);
                      vc().advance(150);
                  },
                  {160}},
        TimerCase{"ANewIntervalRestartsIt",
                  [](RecordingTimer& test) {
                      test.timer.setEnabled(true);
                      vc().advance(60);
                      // A new interval at 60 restarts with 80 ms: ticks at 140 and 220, and the
                      // run ends at 260.
                      test.timer.setInterval(80);
                      vc().advance(200);
                  },
                  {140, 220}},
        TimerCase{"TheSameIntervalKeepsItsPhase",
                  [](RecordingTimer& test) {
                      test.timer.setEnabled(true);
                      vc().advance(60);
                      // Setting the same 100 ms leaves the tick due at 100 in place.
                      test.timer.setInterval(100);
                      vc().advance(60);
                  },
                  {100}},
        TimerCase{"IntervalZeroNeverFires",
                  [](RecordingTimer& test) {
                      test.timer.setInterval(0);
                      test.timer.setEnabled(true);
                      vc().advance(10000);
                  },
                  {}},
        TimerCase{"NoEventWhileOff",
                  [](RecordingTimer& test) {
                      test.timer.setEnabled(true);
                      vc().advance(150);
                      // Disabled at 150, after the tick at 100; the next 1000 ms bring nothing.
                      test.timer.setEnabled(false);
                      vc().advance(1000);
                  },
                  {100}},
        TimerCase{"DisabledByItsOwnHandler",
                  [](RecordingTimer& test) {
                      // Replaces the recording handler with one that also switches the timer off
                      // from inside its own tick.
                      test.timer.OnTimer = [&test] {
                          test.ticks.push_back(vc().now());
                          test.timer.setEnabled(false);
                      };
                      test.timer.setEnabled(true);
                      vc().advance(1000);
                  },
                  {100}}),
    [](const auto& row) { return row.param.name; });

// A handler of a posted event asks for an object's deletion and then waits:
// the object must outlive the wait, as Qt's nested loop keeps it until the
// handler has returned (a socket may still be delivering the signal that
// runs the handler), and go once it has. runLoop runs the clock's own wait.
void expectDeletionAfterTheHandler(const std::function<void(uint32_t)>& runLoop)
{
    QObject context;
    // QPointer turns null once the object is deleted, which is how both checks detect the
    // deletion.
    QPointer<QObject> victim = new QObject;
    bool aliveAfterWait = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            victim->deleteLater();
            platform::Delay(20);
            aliveAfterWait = !victim.isNull();
        },
        Qt::QueuedConnection);
    // Must dispatch the queued call and then, after it returns, the deferred delete.
    runLoop(100);
    EXPECT_TRUE(aliveAfterWait) << "freed inside the handler's wait";
    EXPECT_TRUE(victim.isNull()) << "not freed after the handler";
}

TEST(VirtualClock, HandlerWaitingInDelayIsEnteredAgainByItsOwnTimer)
{
    Timer timer(100);
    int depth = 0, deepest = 0, calls = 0;
    timer.OnTimer = [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        if (calls == 1)
            platform::Delay(250); // ticks at 200 and 300 come inside this wait
        --depth;
    };
    timer.setEnabled(true);
    // The inner Delay and the outer advance both end at 350, so the nested wait does not move time
    // past it.
    vc().advance(350);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(vc().now(), 350u);
}

TEST(VirtualClock, DelayFiresOtherTimersInTimeOrder)
{
    Timer fast(30), slow(70);
    std::vector<std::string> order;
    fast.OnTimer = [&] { order.push_back("fast@" + std::to_string(vc().now())); };
    slow.OnTimer = [&] { order.push_back("slow@" + std::to_string(vc().now())); };
    fast.setEnabled(true);
    slow.setEnabled(true);
    platform::Delay(100);
    // Fast ticks every 30 ms and slow at 70, merged in time order over 100 ms.
    EXPECT_EQ(order, (std::vector<std::string>{"fast@30", "fast@60", "slow@70", "fast@90"}));
    // With no tick base set, TickCount equals the virtual time.
    EXPECT_EQ(platform::TickCount(), 100u);
}

TEST(VirtualClock, TickCountWrapsAndDelayStillWaitsItsTime)
{
    vc().setTickBase(0xFFFFFF00u);
    uint32_t start = platform::TickCount();
    platform::Delay(0x200);
    // 0xFFFFFF00 plus 0x200 wraps to 0x100: the unsigned difference is still 0x200, though the new
    // count is smaller.
    EXPECT_EQ(uint32_t(platform::TickCount() - start), 0x200u);
    EXPECT_LT(platform::TickCount(), start);
}

TEST(VirtualClock, DelayReturnsAtOnceWhenTheApplicationEnds)
{
    Timer timer(100);
    timer.OnTimer = [] { platform::terminateApplication(); };
    timer.setEnabled(true);
    // The tick at 100 ends the application, and Delay returns then instead of at 10000.
    platform::Delay(10000);
    EXPECT_EQ(vc().now(), 100u);
    uint64_t before = vc().now();
    // The application has already ended, so a further Delay returns without moving the clock.
    platform::Delay(500);
    EXPECT_EQ(vc().now(), before);
}

TEST(VirtualClock, AnExceptionInAGuardedTimerHandlerShowsOneBoxAndTheTimerGoesOn)
{
    Timer timer(100);
    int calls = 0;
    // guard catches the Error from the first call and shows it, so later ticks still reach the
    // handler.
    timer.OnTimer = platform::guard([&] {
        if (++calls == 1)
            throw platform::Error("disk on fire");
    });
    // Registered before the throw, so the support dialogs expect exactly one error box.
    support::dialogs().expectError();
    timer.setEnabled(true);
    // Ticks at 100, 200 and 300 give all three calls, though the first threw.
    vc().advance(300);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"disk on fire"});
}

TEST(VirtualClock, AnObjectAHandlerFreesLaterOutlivesTheHandlersWait)
{
    expectDeletionAfterTheHandler([](uint32_t ms) { vc().advance(ms); });
}

// The real clock, briefly, in real time.
TEST(RealClock, DelayWaitsItsTimeWithoutSpinning)
{
    platform::RealClock real;
    QElapsedTimer elapsed;
    elapsed.start();
    // Process CPU time, which tells sleeping apart from busy waiting.
    std::clock_t cpuBefore = std::clock();
    real.delay(120);
    qint64 took = elapsed.elapsed();
    double cpuMs = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_GE(took, 119);
    EXPECT_LT(took, 170);
    EXPECT_LT(cpuMs, 40.0) << "Delay burned the processor";
}

TEST(RealClock, DelayReturnsWhenTheApplicationEndsDuringIt)
{
    platform::RealClock real;
    // Ends the application 30 ms into the wait below.
    QTimer::singleShot(30, [] { platform::terminateApplication(); });
    QElapsedTimer elapsed;
    elapsed.start();
    real.delay(2000);
    EXPECT_LT(elapsed.elapsed(), 500);
    elapsed.restart();
    real.delay(2000); // already ending: at once
    EXPECT_LT(elapsed.elapsed(), 50);
    // Clears the ended state so later tests can wait again.
    platform::resetTerminated();
}

TEST(RealClock, AWaitAfterTheApplicationEndedAndWasStartedAgainStillWaits)
{
    // What each test does at its start, after one that ended the application.
    platform::terminateApplication();
    platform::resetTerminated();
    platform::RealClock real;
    QElapsedTimer elapsed;
    elapsed.start();
    real.delay(60);
    EXPECT_GE(elapsed.elapsed(), 59);
}

TEST(RealClock, TicksNeverPileUpWhileTheLoopIsBlocked)
{
    platform::RealClock real;
    // Timers follow the installed clock. The block destroys the Timer before the virtual clock is
    // put back.
    platform::setClock(&real);
    {
        Timer timer(20);
        int calls = 0;
        timer.OnTimer = [&] {
            if (++calls == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(130)); // six intervals, no dispatching
        };
        timer.setEnabled(true);
        QElapsedTimer elapsed;
        elapsed.start();
        real.delay(150); // first tick at ~20, blocked until ~150
        EXPECT_GE(elapsed.elapsed(), 149) << "the wait did not wait";
        // Ticks that fell due while the handler slept must add at most one more call, not six.
        int afterBlock = calls;
        EXPECT_GE(afterBlock, 1);
        EXPECT_LE(afterBlock, 2) << "ticks piled up while the handler blocked";
        timer.setEnabled(false);
    }
    platform::setClock(&support::clock());
}

TEST(RealClock, AnObjectAHandlerFreesLaterOutlivesTheHandlersWait)
{
    platform::RealClock real;
    platform::setClock(&real);
    expectDeletionAfterTheHandler([&real](uint32_t ms) { real.delay(ms); });
    platform::setClock(&support::clock());
}

TEST(RealClock, HandlerWaitingInDelayIsEnteredAgain)
{
    platform::RealClock real;
    platform::setClock(&real);
    {
        Timer timer(20);
        int depth = 0, deepest = 0, calls = 0;
        timer.OnTimer = [&] {
            ++calls;
            deepest = std::max(deepest, ++depth);
            if (calls == 1)
                platform::Delay(100);
            --depth;
        };
        timer.setEnabled(true);
        real.delay(140);
        timer.setEnabled(false);
        // At least 2 rather than an exact count, because real-time ticks drift; one tick must
        // enter the handler while its Delay(100) runs.
        EXPECT_GE(deepest, 2);
    }
    platform::setClock(&support::clock());
}

} // namespace
