#include "platform/core/RealClock.h"
#include "platform/core/AppLifetime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace platform {

RealClock::~RealClock()
{
    for (auto& [timer, qtimer] : timers_)
        delete qtimer;
}

uint32_t RealClock::tickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::delay(uint32_t ms)
{
    if (applicationTerminated())
        return;
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    wake.start(int(std::min<uint32_t>(ms, INT32_MAX)));
    loop.exec();
}

void RealClock::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool RealClock::waitUntil(const std::function<bool()>& done, uint32_t timeoutMs)
{
    processEvents();
    if (done())
        return true;
    // Every event wakes the loop to look at done() again; the deadline's
    // own event ends it. Nothing spins while nothing happens.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(int(std::min<uint32_t>(timeoutMs, INT32_MAX)));
    QEventLoop loop;
    while (!applicationTerminated()) {
        if (done())
            return true;
        if (!deadline.isActive())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return false;
}

void RealClock::arm(Timer& timer)
{
    QTimer*& qtimer = timers_[&timer];
    if (!qtimer) {
        qtimer = new QTimer;
        qtimer->setSingleShot(true);
        qtimer->setTimerType(Qt::PreciseTimer);
        Timer* target = &timer;
        QObject::connect(qtimer, &QTimer::timeout, [target] { Clock::fire(*target); });
    }
    // Restarting registers a fresh Qt timer, which Qt lets fire inside a
    // nested event loop of the handler that is still running.
    qtimer->start(int(std::min<uint32_t>(timer.interval(), INT32_MAX)));
}

void RealClock::disarm(Timer& timer)
{
    auto it = timers_.find(&timer);
    if (it != timers_.end())
        it->second->stop();
}

void RealClock::forget(Timer& timer)
{
    auto it = timers_.find(&timer);
    if (it == timers_.end())
        return;
    it->second->disconnect();
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

} // namespace platform
