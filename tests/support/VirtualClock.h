#pragma once
// Time that moves only when a test says so: advancing fires every timer that
// falls due, in order, and a handler that waits in Delay is entered again by
// the timers that fall due during its wait. Real socket events and posted
// Qt events are handled between the steps.
#include "platform/core/Clock.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace support {

class VirtualClock : public platform::Clock {
public:
    uint32_t tickCount() override { return uint32_t(base_ + now_); }
    void delay(uint32_t ms) override;
    void processEvents() override;
    // Real socket events get a moment (a few real milliseconds) between the
    // steps in which the virtual time moves on towards the time-out.
    bool waitUntil(const std::function<bool()>& done, uint32_t timeoutMs) override;

    // Moves time on by ms, firing due timers; returns at once only when told
    // to by the application's end, like Delay.
    void advance(uint64_t ms);
    // Milliseconds since the start of the test.
    uint64_t now() const { return now_; }
    // The tick counter's value at time 0 (to test its wrap-around).
    void setTickBase(uint32_t base) { base_ = base; }
    bool isArmed(const platform::Timer& timer) const;
    size_t armedCount() const { return armed_.size(); }

    // Handles real events (sockets) until done() holds or realMs of real
    // time have passed; the virtual time does not move. True when done.
    bool pumpUntil(const std::function<bool()>& done, int realMs = 3000);

    void reset();

protected:
    void arm(platform::Timer& timer) override;
    void disarm(platform::Timer& timer) override;

private:
    class Nesting;
    void step(uint64_t ms);
    void pump();
    void freeDeferred();

    struct Due {
        uint64_t at;
        uint64_t order;
    };
    std::unordered_map<platform::Timer*, Due> armed_;
    uint64_t now_ = 0;
    uint64_t order_ = 0;
    uint32_t base_ = 0;
    int depth_ = 0; // calls of the clock running, nested ones included
};

} // namespace support
