#pragma once
// Keeping handlers safe: an error inside a handler never crosses the event
// loop; a window that releases itself waits for its running handlers; a wait
// can tell whether its game is still the same one afterwards.
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// Runs f; an exception it raises stops it and is shown in the default error
// box, and the program goes on. Returns false when f stopped on an error.
bool guarded(const std::function<void()>& f);

// Wraps a handler for connecting to a signal.
template <class F>
auto guard(F f)
{
    return [f = std::move(f)](auto&&...) { guarded(f); };
}

// Counts the running handlers of one window. A release asked for while any
// of them runs (waiting in Delay or a modal box included) happens when the
// last one returns.
class ReleaseGate {
public:
    explicit ReleaseGate(std::function<void()> release) : release_(std::move(release)) {}

    class Scope {
    public:
        explicit Scope(ReleaseGate& gate) : gate_(gate) { ++gate_.running_; }
        ~Scope() { gate_.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReleaseGate& gate_;
    };

    void requestRelease();
    int running() const { return running_; }

    // Runs a handler of the window: counted, and guarded against errors.
    // Once a release has been asked for, new handlers are dropped.
    bool run(const std::function<void()>& handler);

private:
    void leave();

    std::function<void()> release_;
    int running_ = 0;
    bool requested_ = false;
    bool released_ = false;
};

// "Is my game still on after this wait?": take a token before the wait and
// compare after it. Every new game, match or end moves the counter on.
class Generation {
public:
    uint64_t current() const { return value_; }
    void next() { ++value_; }
    bool still(uint64_t token) const { return token == value_; }

private:
    uint64_t value_ = 0;
};

} // namespace platform
