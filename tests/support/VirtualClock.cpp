#include "tests/support/VirtualClock.h"
#include "platform/core/AppLifetime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace support {

void VirtualClock::delay(uint32_t ms)
{
    if (platform::applicationTerminated())
        return;
    advance(ms);
}

// Counts the calls of the clock that are running, so that a wait inside a
// handler is known from the test's own wait around it.
class VirtualClock::Nesting {
public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

void VirtualClock::processEvents()
{
    Nesting nesting(depth_);
    pump();
}

void VirtualClock::pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    freeDeferred();
}

void VirtualClock::freeDeferred()
{
    // Tests run without Qt's event loop, so deletions asked for outside any
    // handler are carried out here. Inside a handler's wait, Qt's own nested
    // loop keeps an object whose deletion that handler asked for until it
    // has returned (a socket may still be delivering the very signal that
    // runs it); so only the outermost call of the clock frees them.
    if (depth_ == 1)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool VirtualClock::waitUntil(const std::function<bool()>& done, uint32_t timeoutMs)
{
    Nesting nesting(depth_);
    // Loopback traffic between two sockets of this process needs a few
    // rounds of the event loop; the virtual time moves on in steps of at
    // most 50 ms between them, firing the timers that fall due.
    constexpr uint64_t kStep = 50;
    const uint64_t until = now_ + timeoutMs;
    for (;;) {
        QElapsedTimer slice;
        slice.start();
        do {
            pump();
            if (platform::applicationTerminated())
                return false;
            if (done())
                return true;
        } while (slice.elapsed() < 2);
        if (now_ >= until)
            return false;
        step(std::min(kStep, until - now_));
    }
}

void VirtualClock::advance(uint64_t ms)
{
    Nesting nesting(depth_);
    step(ms);
}

void VirtualClock::step(uint64_t ms)
{
    const uint64_t until = now_ + ms;
    for (;;) {
        pump();
        if (platform::applicationTerminated())
            return;
        platform::Timer* next = nullptr;
        Due best{};
        for (auto& [timer, due] : armed_) {
            if (due.at > until)
                continue;
            if (!next || due.at < best.at || (due.at == best.at && due.order < best.order)) {
                next = timer;
                best = due;
            }
        }
        if (!next)
            break;
        if (best.at > now_)
            now_ = best.at;
        armed_.erase(next);
        fire(*next); // re-arms itself when still enabled
    }
    if (until > now_)
        now_ = until;
    pump();
}

bool VirtualClock::isArmed(const platform::Timer& timer) const
{
    return armed_.count(const_cast<platform::Timer*>(&timer)) != 0;
}

bool VirtualClock::pumpUntil(const std::function<bool()>& done, int realMs)
{
    Nesting nesting(depth_);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > realMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        freeDeferred();
    }
    return true;
}

void VirtualClock::reset()
{
    armed_.clear();
    now_ = 0;
    order_ = 0;
    base_ = 0;
}

void VirtualClock::arm(platform::Timer& timer)
{
    armed_[&timer] = Due{now_ + timer.interval(), order_++};
}

void VirtualClock::disarm(platform::Timer& timer)
{
    armed_.erase(&timer);
}

} // namespace support
