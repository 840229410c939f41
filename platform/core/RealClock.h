#pragma once
#include "platform/core/Clock.h"

#include <unordered_map>

class QTimer;

namespace platform {

// The clock of the running program: Qt timers, and waits in a nested event
// loop that sleeps until something happens (no busy spin).
class RealClock : public Clock {
public:
    ~RealClock() override;
    uint32_t tickCount() override;
    void delay(uint32_t ms) override;
    void processEvents() override;
    bool waitUntil(const std::function<bool()>& done, uint32_t timeoutMs) override;

protected:
    void arm(Timer& timer) override;
    void disarm(Timer& timer) override;
    void forget(Timer& timer) override;

private:
    std::unordered_map<Timer*, QTimer*> timers_;
};

} // namespace platform
