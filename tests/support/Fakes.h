#pragma once
// Recording stand-ins for the shell and the audio (the screen modes' is a
// window test's, in Support.h).
#include "platform/core/Audio.h"
#include "platform/core/Shell.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace support {

class RecordingShell : public platform::Shell {
public:
    struct Call {
        enum Kind { Document, Address, Program } kind;
        std::string target;
        std::string workingFolder;
    };
    void openDocument(const std::string& path, const std::string& folder) override
    {
        calls.push_back({Call::Document, path, folder});
    }
    void openAddress(const std::string& address) override { calls.push_back({Call::Address, address, {}}); }
    bool startProgram(const std::string& path, const std::string& folder) override
    {
        calls.push_back({Call::Program, path, folder});
        return startSucceeds;
    }
    void reset()
    {
        calls.clear();
        startSucceeds = true;
    }

    std::vector<Call> calls;
    bool startSucceeds = true;
};

// The log that every fake player writes: "open <file>", "play", "stop",
// "pause", "close", in order, across players.
struct AudioLog {
    std::vector<std::string> commands;
    std::vector<std::string> sounds;
    std::set<std::string> unplayable; // files whose open fails
};

class FakeMusicPlayer : public platform::MusicPlayer {
public:
    explicit FakeMusicPlayer(std::shared_ptr<AudioLog> log) : log_(std::move(log)) {}
    void open() override;
    void play() override;
    void stop() override;
    void pause() override;
    void close() override;
    platform::PlayerMode mode() const override { return mode_; }

    // The track plays to its end: the notification comes, as from the player.
    void endOfTrack();
    // Where a play would go on from: 0 after open or the end of a track.
    bool atBeginning() const { return atBeginning_; }

private:
    std::shared_ptr<AudioLog> log_;
    platform::PlayerMode mode_ = platform::PlayerMode::NotOpen;
    bool atBeginning_ = true;
};

class FakeAudio : public platform::Audio {
public:
    std::unique_ptr<platform::MusicPlayer> createMusicPlayer() override;
    void playSound(const std::string& name) override { log->sounds.push_back(name); }

    // The last player created (players live in their windows).
    FakeMusicPlayer* lastPlayer = nullptr;
    std::shared_ptr<AudioLog> log = std::make_shared<AudioLog>();
    // The sounds played from index on, without the drop's "Plock".
    std::vector<std::string> soundsSince(size_t index) const
    {
        std::vector<std::string> out;
        for (size_t i = index; i < log->sounds.size(); ++i)
            if (log->sounds[i] != "Plock")
                out.push_back(log->sounds[i]);
        return out;
    }
    void reset()
    {
        log = std::make_shared<AudioLog>();
        lastPlayer = nullptr;
    }
};

} // namespace support
