#pragma once
// Music from MP3 files and short sounds from the program's resources.
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class PlayerMode { NotOpen, Stopped, Playing, Paused };

// A media player in the manner of the old desktop players: open a named
// file, play, stop, pause, close, and a notification when a play reaches
// the end of its track.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    // The path that the next open() opens.
    std::string fileName;
    // The end-of-track handler acts only while this is set; the player
    // itself does not look at it.
    bool notify = false;
    // Called on the main thread when a play reaches the end of its track.
    std::function<void()> onNotify;

    // Closes an open track first; raises MediaError when the file cannot be
    // opened or decoded.
    virtual void open() = 0;
    // Plays from where it paused, else from the beginning.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void close() = 0;
    virtual PlayerMode mode() const = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual std::unique_ptr<MusicPlayer> createMusicPlayer() = 0;
    // Plays a sound resource asynchronously on the one sound channel: a new
    // sound stops the one playing. Unknown names play nothing.
    virtual void playSound(const std::string& name) = 0;
};

Audio& audio();
void setAudio(Audio* audio);  // nullptr: back to the real one
// The window layer gives the real one at program start (RealServices.h).
void setRealAudio(Audio* audio);

} // namespace platform
