#include "platform/RealServices.h"
#include "platform/DeferredAudio.h"
#include "platform/core/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/SdlAudio.h"
#include "platform/core/Shell.h"
#include "platform/SoundDeviceTraces.h"

namespace platform {
namespace {
DeferredAudio& realAudio()
{
    static DeferredAudio sound;
    return sound;
}
} // namespace

void installRealServices()
{
    static QtDialogs boxes;
    setRealDialogs(&boxes);
    setRealAudio(&realAudio());
    setRealShell(&realShell());
}

void openRealAudio(const std::string& programFolder)
{
    // Without a trace of a sound device nothing is loaded and nothing waits:
    // the silent sound takes over at once, with no thread.
    if (!MayHaveSoundDevice()) {
        realAudio().openNow(std::make_unique<SdlAudio>(programFolder));
        return;
    }
    realAudio().openInBackground([programFolder] { return std::make_unique<SdlAudio>(programFolder); });
}

} // namespace platform
