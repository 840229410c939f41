#pragma once
// Screen modes: enumerate, test a change without making it, apply for this
// run. On an X server the modes come from RandR (X11DisplayModes.h) and a
// change lasts until the game ends; on Wayland and without a window system
// there are no modes.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int frequency = 0;
    // The system's own number of the mode; 0 when it has none.
    uint32_t id = 0;
};

enum class ModeTestResult { Successful, Restart, BadFlags, NotUpdated, BadMode, Failed, Other };

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // Mode number index, counted from 0; false when there is no such mode.
    virtual bool mode(int index, DisplayMode& out) = 0;
    virtual ModeTestResult test(const DisplayMode& mode) = 0;
    // Full-screen change for this run only; never stored.
    virtual void apply(const DisplayMode& mode) = 0;
    // In device pixels.
    virtual int screenHeight() = 0;
    virtual int colorDepth() = 0;
};

DisplayModes& displayModes();
void setDisplayModes(DisplayModes* modes);

// The modes of the window system Qt runs on; restoreProgram is the path of
// the helper that undoes a change when the program ends.
std::unique_ptr<DisplayModes> makeSystemDisplayModes(const std::string& restoreProgram);

} // namespace platform
