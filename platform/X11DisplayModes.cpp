#include "platform/X11DisplayModes.h"

#include "platform/core/Clock.h"
#include "platform/screen/RandrScreen.h"
#include "platform/ScreenRestoreHelper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>

namespace platform {
namespace {

using namespace screen;

// How long the helper may take to reach the X server, and Qt to hear of the
// new screen size, before the game goes on without them.
constexpr int kHelperReadyMs = 3000;
constexpr uint32_t kQtSeesMs = 2000;

// The window system's plugin has loaded the library already: this only
// finds it, and nothing of it is loaded on any other platform.
RandrApi loadedRandrApi()
{
    RandrApi api;
    void* library = ::dlopen("libxcb-randr.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return api;
#define BRIMFALL_RANDR_FIND(name) api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name));
    BRIMFALL_RANDR_CALLS(BRIMFALL_RANDR_FIND)
#undef BRIMFALL_RANDR_FIND
    api.extension = static_cast<xcb_extension_t*>(::dlsym(library, "xcb_randr_id"));
    return api;
}

int screenNumberOfDisplay()
{
    char* host = nullptr;
    int display = 0, screenNumber = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber))
        screenNumber = 0;
    std::free(host);
    return screenNumber;
}

// Qt lists a screen of that size in device pixels.
bool qtSees(int width, int height)
{
    for (QScreen* s : QGuiApplication::screens()) {
        const double ratio = s->devicePixelRatio();
        if (std::lround(s->geometry().width() * ratio) == width && std::lround(s->geometry().height() * ratio) == height)
            return true;
    }
    return false;
}

class X11DisplayModes : public DisplayModes {
public:
    X11DisplayModes(xcb_connection_t* connection, const RandrApi& api, int screenNumber, std::string restoreProgram)
        : connection_(connection), randr_(connection, api, screenNumber), helper_(std::move(restoreProgram))
    {
    }

    bool mode(int index, DisplayMode& out) override
    {
        if (index == 0) {
            std::optional<Layout> layout = randr_.read();
            walk_ = layout ? offeredModes(*layout) : std::vector<Mode>{};
        }
        if (index < 0 || size_t(index) >= walk_.size())
            return false;
        const Mode& m = walk_[size_t(index)];
        // X keeps the depth of the root window whatever the mode.
        out = DisplayMode{m.width, m.height, randr_.rootDepth(), m.frequency, m.id};
        return true;
    }

    ModeTestResult test(const DisplayMode& mode) override
    {
        std::optional<Layout> layout = randr_.read();
        if (!layout)
            return ModeTestResult::BadMode;
        const Mode* listed = layout->mode(mode.id);
        std::optional<Setting> target = switchedSetting(*layout, mode.id);
        if (!listed || listed->width != mode.width || listed->height != mode.height || !target ||
            !screenSizeAllowed(*layout, *target))
            return ModeTestResult::BadMode;
        return ModeTestResult::Successful;
    }

    void apply(const DisplayMode& mode) override
    {
        std::optional<Layout> before = randr_.read();
        if (!before)
            return;
        std::optional<Setting> current = currentSetting(*before);
        std::optional<Setting> target = switchedSetting(*before, mode.id);
        if (!current || !target || !screenSizeAllowed(*before, *target))
            return;
        // Nothing changes unless the helper will put it back.
        if (!helperKnows(*current, *target))
            return;
        bool changed = false;
        {
            ServerGrab grab(connection_);
            std::optional<Layout> now = randr_.read();
            // Unchanged since the look above, which the helper was told.
            if (now && currentSetting(*now) == current && switchedSetting(*now, mode.id) == target)
                changed = randr_.change(*now, *target);
        }
        if (!changed) {
            // Nothing of the game's is on the screen: nothing to restore.
            if (!changedOnce_) {
                helper_.cancel();
                found_.reset();
            }
            return;
        }
        changedOnce_ = true;
        // Windows are placed on the screen Qt knows: it must know the new one first.
        const Extent picture = onScreen(*before->mode(target->mode), target->rotation);
        WaitUntil([picture] { return qtSees(picture.width, picture.height); }, kQtSeesMs);
    }

    int screenHeight() override
    {
        std::optional<Layout> layout = randr_.read();
        const Output* output = layout ? switchedOutput(*layout) : nullptr;
        return output ? layout->crtc(output->crtc)->height : randr_.rootHeight();
    }

    int colorDepth() override { return randr_.rootDepth(); }

private:
    // The first change starts the helper with the setting found; each
    // change tells it the setting the game makes, before it is made.
    bool helperKnows(const Setting& current, const Setting& target)
    {
        const std::string made = settingLine(SettingKind::Game, target);
        if (!found_) {
            if (helperFailed_ || !helper_.start(settingLine(SettingKind::Found, current) + made, kHelperReadyMs)) {
                helperFailed_ = true;
                return false;
            }
            found_ = current;
            return true;
        }
        return helper_.listening() && helper_.tell(made);
    }

    xcb_connection_t* connection_;
    RandrScreen randr_;
    ScreenRestoreHelper helper_;
    std::optional<Setting> found_;
    bool helperFailed_ = false;
    bool changedOnce_ = false;
    std::vector<Mode> walk_;
};

} // namespace

std::unique_ptr<DisplayModes> makeX11DisplayModes(const std::string& restoreProgram)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    return std::make_unique<X11DisplayModes>(connection, loadedRandrApi(), screenNumberOfDisplay(), restoreProgram);
}

} // namespace platform
