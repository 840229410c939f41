#include "platform/RealServices.h"
#include "platform/Audio.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/SdlAudio.h"
#include "platform/Shell.h"

namespace platform {

void installRealServices()
{
    static QtDialogs boxes;
    setRealDialogs(&boxes);
    // The mixer opens on first use of the sound, not at start.
    struct LazyAudio : Audio {
        Audio& real()
        {
            static SdlAudio sdl;
            return sdl;
        }
        std::unique_ptr<MusicPlayer> createMusicPlayer() override { return real().createMusicPlayer(); }
        void playSound(const std::string& name) override { real().playSound(name); }
    };
    static LazyAudio sound;
    setRealAudio(&sound);
    setRealShell(&realShell());
}

} // namespace platform
