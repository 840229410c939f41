/*
 * Keeps a music player's mode and its place in the track, and writes each command to an AudioLog
 * that every player of one FakeAudio shares, so tests read one ordered log across players.
 * FakeAudio hands out these players and remembers the last one made. endOfTrack stands in for the
 * real player's notification.
 */
#include "tests/support/Fakes.h"
#include "platform/core/Errors.h"

namespace support {

void FakeMusicPlayer::open()
{
    // Reopening an open player logs "close" before "open"; a player that is not open logs no
    // "close".
    close();
    log_->commands.push_back("open " + fileName);
    // The open is logged before this check, so a failing open still shows in the commands. It
    // leaves the mode NotOpen, because close ran first.
    if (log_->unplayable.count(fileName))
        throw platform::MediaError("Cannot open the music file \"" + fileName + "\".");
    mode_ = platform::PlayerMode::Stopped;
    atBeginning_ = true;
}

void FakeMusicPlayer::play()
{
    log_->commands.push_back("play");
    if (mode_ != platform::PlayerMode::NotOpen)
        mode_ = platform::PlayerMode::Playing;
}

void FakeMusicPlayer::stop()
{
    log_->commands.push_back("stop");
    if (mode_ != platform::PlayerMode::NotOpen)
        mode_ = platform::PlayerMode::Stopped;
}

void FakeMusicPlayer::pause()
{
    log_->commands.push_back("pause");
    if (mode_ == platform::PlayerMode::Playing) {
        mode_ = platform::PlayerMode::Paused;
        atBeginning_ = false;
    }
}

void FakeMusicPlayer::close()
{
    if (mode_ == platform::PlayerMode::NotOpen)
        return;
    log_->commands.push_back("close");
    mode_ = platform::PlayerMode::NotOpen;
}

void FakeMusicPlayer::endOfTrack()
{
    if (mode_ != platform::PlayerMode::Playing)
        return;
    mode_ = platform::PlayerMode::Stopped;
    atBeginning_ = true;
    if (onNotify) {
        // A copy is called, so the handler may clear or replace onNotify while it runs.
        auto handler = onNotify;
        handler();
    }
}

std::unique_ptr<platform::MusicPlayer> FakeAudio::createMusicPlayer()
{
    auto player = std::make_unique<FakeMusicPlayer>(log);
    lastPlayer = player.get();
    return player;
}

} // namespace support
