#include "platform/DisplayModes.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

class LinuxDisplayModes : public DisplayModes {
public:
    bool mode(int, DisplayMode&) override { return false; }
    ModeTestResult test(const DisplayMode&) override { return ModeTestResult::BadMode; }
    void apply(const DisplayMode&) override {}

    int screenHeight() override
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().height() : 0;
    }

    int colorDepth() override
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 0;
    }
};

DisplayModes* g_installed = nullptr;

} // namespace

DisplayModes& displayModes()
{
    static LinuxDisplayModes real;
    return g_installed ? *g_installed : real;
}

void setDisplayModes(DisplayModes* m) { g_installed = m; }

} // namespace platform
