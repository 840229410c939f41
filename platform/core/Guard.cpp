#include "platform/core/Guard.h"
#include "platform/core/Dialogs.h"

#include <exception>

namespace platform {

bool guarded(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        dialogs().errorBox(e.what());
    } catch (...) {
        dialogs().errorBox("Unknown error.");
    }
    return false;
}

void ReleaseGate::requestRelease()
{
    requested_ = true;
    if (running_ == 0 && !released_) {
        released_ = true;
        auto release = release_; // the release may destroy this gate
        release();
    }
}

bool ReleaseGate::run(const std::function<void()>& handler)
{
    if (requested_)
        return false;
    Scope scope(*this);
    return guarded(handler);
}

void ReleaseGate::leave()
{
    if (--running_ == 0 && requested_ && !released_) {
        released_ = true;
        auto release = release_; // may destroy the window that owns this gate
        release();               // touch nothing after this
    }
}

} // namespace platform
