#pragma once
// Screen modes: enumerate, test a change without making it, apply for this
// run. Changing the screen mode is not done on Linux: the backend there
// offers no modes.
namespace platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int frequency = 0;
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
    virtual int screenHeight() = 0;
    virtual int colorDepth() = 0;
};

DisplayModes& displayModes();
void setDisplayModes(DisplayModes* modes);

} // namespace platform
