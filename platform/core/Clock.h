#pragma once
// One clock for the whole program: the millisecond tick counter, the wait
// that keeps the windows alive, and timers with the behaviour of form timers.
// The real clock runs on Qt timers; tests install a virtual clock.
#include <cstdint>
#include <functional>

namespace platform {

class Timer;

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, 32 bits, wrapping around like the system tick counter.
    virtual uint32_t tickCount() = 0;
    // Waits ms milliseconds while window messages, timers and sockets keep
    // being handled. Returns at once when the application is ending.
    virtual void delay(uint32_t ms) = 0;
    // Handles what is pending now, without waiting.
    virtual void processEvents() = 0;
    // The wait of every blocking network call: handles window messages,
    // timers and sockets until done() holds (true) or timeoutMs have passed
    // (false). Returns false at once when the application is ending.
    virtual bool waitUntil(const std::function<bool()>& done, uint32_t timeoutMs) = 0;

protected:
    friend class Timer;
    // The timer is due one full interval from now; replaces any earlier arming.
    virtual void arm(Timer& timer) = 0;
    virtual void disarm(Timer& timer) = 0;
    // The timer is going away: drop whatever the clock keeps for it.
    virtual void forget(Timer& timer) { disarm(timer); }
    static void fire(Timer& timer);
};

Clock& clock();
// Installs another clock (tests); nullptr returns to the real one.
void setClock(Clock* clock);

uint32_t TickCount();
void Delay(uint32_t ms);
void ProcessMessages();
// See Clock::waitUntil. After it returns, the caller checks that its window
// and its game are still the ones it waited for.
bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs);

// A form timer: enabling a running timer does nothing; off then on restarts
// the full interval; a different interval restarts it; interval 0 never
// fires; no event while off; ticks never pile up (at most one is pending);
// while its handler waits in Delay, the next tick may run the handler again.
class Timer {
public:
    explicit Timer(uint32_t interval = 1000);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> OnTimer;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    uint32_t interval() const { return interval_; }
    void setInterval(uint32_t ms);

private:
    friend class Clock;
    void update();
    void elapsed();

    uint32_t interval_;
    bool enabled_ = false;
    bool armed_ = false;
    Clock* armedOn_ = nullptr;
};

} // namespace platform
