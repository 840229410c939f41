#pragma once
// The music player of a machine without a sound device: it decodes and
// mixes nothing, and lets the clock tell when a track would have played to
// its end, so that the music goes on from track to track as it would be
// heard. Its commands and modes are those of the sounding player.
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"

#include <cstdint>

namespace platform {

class SilentMusicPlayer : public MusicPlayer {
public:
    SilentMusicPlayer();

    // Raises MediaError when the file is missing or holds nothing to play.
    void open() override;
    void play() override;
    void stop() override;
    void pause() override;
    void close() override;
    PlayerMode mode() const override { return mode_; }

    // The open track's playing time.
    uint32_t lengthMs() const { return length_; }
    // A track's playing time from its file; raises MediaError as open() does.
    static uint32_t readTrackLength(const std::string& fileName);

private:
    void ended();

    PlayerMode mode_ = PlayerMode::NotOpen;
    uint32_t length_ = 0;
    uint32_t left_ = 0;       // of the current play
    uint32_t playingSince_ = 0;
    Timer end_;
};

} // namespace platform
