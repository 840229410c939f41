#pragma once
// The sound system of the game's start. Players and sounds can be used from
// the first moment, while the sound system itself opens on a thread of its
// own: nothing on the main thread waits for it (the sound library's loading,
// a slow sound server, a missing device). Until it is open a player answers
// as the open one will: open() checks the file at once and raises MediaError
// on a missing or unplayable one, and mode() reports the mode its commands
// give. Once it is open, each player goes on as the real one, starting from
// where its commands left it: the last track it opened, played or paused.
#include "platform/core/Audio.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

class DeferredAudio : public Audio {
public:
    // Runs on the opening thread and gives the sound system to use from then
    // on (a silent one when there is no device).
    using Opener = std::function<std::unique_ptr<Audio>()>;

    DeferredAudio();
    ~DeferredAudio() override; // waits for an opening under way
    DeferredAudio(const DeferredAudio&) = delete;
    DeferredAudio& operator=(const DeferredAudio&) = delete;

    // Starts opening (the first call only). The main thread takes the
    // result over in its event loop.
    void openInBackground(Opener opener);
    // Takes a sound system over at once, on the main thread: for one that
    // opens without waiting.
    void openNow(std::unique_ptr<Audio> audio);
    bool isOpen() const { return real_ != nullptr; }

    std::unique_ptr<MusicPlayer> createMusicPlayer() override;
    // Before the sound system is open the last sound asked for waits, and
    // plays when it opens within kLateSoundMs.
    void playSound(const std::string& name) override;
    static constexpr uint32_t kLateSoundMs = 1000;

private:
    class Player;
    void takeOver(std::unique_ptr<Audio> audio);

    std::unique_ptr<Audio> real_;
    std::vector<Player*> players_;
    std::optional<std::string> waitingSound_;
    uint32_t waitingSince_ = 0;

    std::thread opening_;
    std::mutex openedLock_;
    std::unique_ptr<Audio> opened_; // handed from the opening thread
    QObject receiver_;              // on the main thread
};

} // namespace platform
