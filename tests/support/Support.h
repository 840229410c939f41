#pragma once
// What every test of a window gets: the services of CoreSupport.h, the
// screen-mode fake, keys pressed as a user would, and screenshots.
#include "tests/support/CoreSupport.h"
#include "tests/support/Screenshot.h"
#include "platform/DisplayModes.h"

#include <vector>

class QWidget;

namespace support {

class FakeDisplayModes : public platform::DisplayModes {
public:
    struct Entry {
        platform::DisplayMode mode;
        platform::ModeTestResult result;
    };
    bool mode(int index, platform::DisplayMode& out) override
    {
        if (index < 0 || size_t(index) >= modes.size())
            return false;
        out = modes[size_t(index)].mode;
        return true;
    }
    platform::ModeTestResult test(const platform::DisplayMode& m) override
    {
        tested.push_back(m);
        for (const auto& e : modes)
            if (same(e.mode, m))
                return e.result;
        return platform::ModeTestResult::BadMode;
    }
    void apply(const platform::DisplayMode& m) override { applied.push_back(m); }
    int screenHeight() override { return height; }
    int colorDepth() override { return depth; }
    void reset()
    {
        modes.clear();
        tested.clear();
        applied.clear();
        height = 1080;
        depth = 32;
    }
    static bool same(const platform::DisplayMode& a, const platform::DisplayMode& b)
    {
        return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
               a.frequency == b.frequency;
    }

    std::vector<Entry> modes;
    std::vector<platform::DisplayMode> tested;
    std::vector<platform::DisplayMode> applied;
    int height = 1080;
    int depth = 32;
};

FakeDisplayModes& displayModes();

// A key pressed and released as the user would: it goes to the window's
// focus widget (or the window) and passes the window's key preview.
void pressKey(QWidget& window, int qtKey, bool autoRepeat = false);
void releaseKey(QWidget& window, int qtKey, bool autoRepeat = false);

// Called by the test main of window tests, after installFreshServices.
void installFreshWindowServices();

} // namespace support
