#include "platform/DisplayModes.h"

#include "platform/ScreenRestoreHelper.h"
#include "platform/X11DisplayModes.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

// Wayland and the offscreen platform: no modes to change.
class NoDisplayModes : public DisplayModes {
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

// An X server of a Wayland session only pretends to change the screen.
bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland";
}

DisplayModes* g_installed = nullptr;

} // namespace

std::unique_ptr<DisplayModes> makeSystemDisplayModes(const std::string& restoreProgram)
{
    std::unique_ptr<DisplayModes> modes;
    if (QGuiApplication::platformName() == "xcb" && !waylandSession())
        modes = makeX11DisplayModes(restoreProgram);
    if (!modes)
        modes = std::make_unique<NoDisplayModes>();
    return modes;
}

DisplayModes& displayModes()
{
    if (g_installed)
        return *g_installed;
    // Made on first use, once the window system runs; it lives to the end
    // of the program, and with it the restore helper's pipe.
    static std::unique_ptr<DisplayModes> real = makeSystemDisplayModes(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/" + kScreenRestoreProgram);
    return *real;
}

void setDisplayModes(DisplayModes* m) { g_installed = m; }

} // namespace platform
