#include "platform/RealServices.h"
#include "platform/DeferredAudio.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/SdlAudio.h"
#include "platform/Shell.h"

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
    realAudio().openInBackground([programFolder] { return std::make_unique<SdlAudio>(programFolder); });
}

} // namespace platform
