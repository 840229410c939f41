#pragma once
#include "platform/core/Audio.h"
#include "platform/SoundDeviceTraces.h"

#include <map>

struct BrimfallSoundModuleTable;

namespace platform {

// SDL2_mixer underneath, through the sound module in the program folder
// (SoundModule.h). Opening it waits for the sound system: the game does so
// on a thread of its own once its window shows (DeferredAudio.h). The
// sound device itself is closed while nothing sounds. Without a sound device, or without
// the module, the program runs silent with the same behaviour: the music
// players keep time by the clock and sounds are dropped, so that nothing
// decodes or mixes for nobody, and the module is let go again.
class SdlAudio : public Audio {
public:
    // moduleFolder: the program folder, ending with "/"; the module is
    // opened by its full path there only, and only where a sound device may
    // be found (SoundDeviceTraces.h).
    // restAfterMs: how long the device stays open once nothing sounds
    // (SoundModule.h); long enough that the sounds of a game keep it open.
    explicit SdlAudio(const std::string& moduleFolder,
                      const SoundDeviceTraces& traces = systemSoundDeviceTraces(),
                      int restAfterMs = kRestAfterMs);
    static constexpr int kRestAfterMs = 5000;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::unique_ptr<MusicPlayer> createMusicPlayer() override;
    void playSound(const std::string& name) override;
    // Which SDL driver is in use, empty when there is no sound device.
    const std::string& driver() const { return driver_; }

private:
    void* chunk(const std::string& name);

    void* library_ = nullptr;
    const BrimfallSoundModuleTable* sound_ = nullptr; // null: silent
    std::string driver_;
    std::map<std::string, void*> chunks_;
};

} // namespace platform
