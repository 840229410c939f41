#pragma once
#include "platform/Audio.h"

#include <map>

struct Mix_Chunk;

namespace platform {

// SDL2_mixer underneath. Without a sound device the program runs silent,
// with the same behaviour: the music players keep time by the clock and
// sounds are dropped, so that nothing decodes or mixes for nobody.
class SdlAudio : public Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    std::unique_ptr<MusicPlayer> createMusicPlayer() override;
    void playSound(const std::string& name) override;
    // Which SDL driver is in use, empty when there is no sound device.
    const std::string& driver() const { return driver_; }

private:
    Mix_Chunk* chunk(const std::string& name);

    bool open_ = false;
    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
};

} // namespace platform
