#include "platform/core/Clock.h"
#include "platform/core/RealClock.h"

namespace platform {
namespace {
Clock* g_installed = nullptr;

Clock& realClock()
{
    static RealClock real;
    return real;
}
} // namespace

Clock& clock()
{
    return g_installed ? *g_installed : realClock();
}

void setClock(Clock* c)
{
    g_installed = c;
}

uint32_t TickCount() { return clock().tickCount(); }
void Delay(uint32_t ms) { clock().delay(ms); }
void ProcessMessages() { clock().processEvents(); }
bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs) { return clock().waitUntil(done, timeoutMs); }

void Clock::fire(Timer& timer) { timer.elapsed(); }

Timer::Timer(uint32_t interval) : interval_(interval) {}

Timer::~Timer()
{
    if (armedOn_)
        armedOn_->forget(*this);
}

void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    update();
}

void Timer::setInterval(uint32_t ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    update();
}

void Timer::update()
{
    if (armed_ && armedOn_) {
        armedOn_->disarm(*this);
        armed_ = false;
    }
    if (enabled_ && interval_ > 0) {
        armedOn_ = &clock();
        armedOn_->arm(*this);
        armed_ = true;
    }
}

void Timer::elapsed()
{
    if (!enabled_ || interval_ == 0)
        return;
    // The next tick is armed before the handler runs, so a handler that
    // waits can be entered again by its own timer.
    armedOn_->arm(*this);
    if (OnTimer) {
        auto handler = OnTimer; // the handler may replace or destroy OnTimer
        handler();
    }
}

} // namespace platform
