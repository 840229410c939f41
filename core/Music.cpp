#include "core/Music.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"

namespace {
const char* const kMenuTrack = "The Game.mp3";
const char* const kOtherMenuTrack = "Electro Mood.mp3";
const char* const kInGameTrack = "Stomra Theme.mp3";
// The in-game track plays this often after each switch to it.
const int32_t kThemePlays = 3;
} // namespace

using platform::Delay;
using platform::PlayerMode;

Music::Music() : MediaPlayer1(platform::audio().createMusicPlayer())
{
    MediaPlayer1->fileName = kMenuTrack;
    // The end of a track arrives from the event loop, with no handler above
    // it to show an error.
    MediaPlayer1->onNotify = platform::guard([this] { MediaPlayer1Notify(); });
}

bool Music::playing() const
{
    return MediaPlayer1->mode() == PlayerMode::Playing;
}

void Music::selectFirstTrack()
{
    MediaPlayer1->fileName = track(kMenuTrack);
}

void Music::startAtProgramStart(bool playMusic)
{
    if (!playMusic)
        return;
    // Caught here: letting it stop the main window's start would also skip
    // the rest of Settings.dat, the language among it.
    platform::guarded([this] {
        MediaPlayer1->open();
        MediaPlayer1->play();
        MediaPlayer1->notify = true;
    });
}

void Music::applyMusicSetting(bool playMusic)
{
    auto& player = *MediaPlayer1;
    if (!playMusic && playing()) {
        player.notify = false;
        Delay(200);
        player.stop();
        player.close();
    } else if (playMusic && !playing()) {
        player.open();
        player.play();
        Delay(200);
        player.notify = true;
    }
}

void Music::SwitchToInGameTrack()
{
    if (!playing())
        return;
    auto& player = *MediaPlayer1;
    player.notify = false;
    Delay(500);
    player.stop();
    player.close();
    player.fileName = track(kInGameTrack);
    player.open();
    player.play();
    Delay(500);
    player.notify = true;
    ThemePlayCount = 1;
}

void Music::MediaPlayer1Notify()
{
    auto& player = *MediaPlayer1;
    // Off while one of our own sequences runs: its commands are not the end
    // of a track.
    if (!player.notify)
        return;
    player.notify = false;
    Delay(500);
    player.stop();
    if (player.fileName == track(kInGameTrack) && ThemePlayCount < kThemePlays) {
        ++ThemePlayCount;
    } else {
        player.close();
        player.fileName = player.fileName == track(kMenuTrack) ? track(kOtherMenuTrack) : track(kMenuTrack);
        player.open();
    }
    player.play();
    Delay(500);
    player.notify = true;
}

void Music::ApplicationEvents1Minimize()
{
    if (!playing())
        return;
    // Stays off until the restore, so nothing rotates while minimised.
    MediaPlayer1->notify = false;
    Delay(500);
    MediaPlayer1->pause();
}

void Music::ApplicationEvents1Restore()
{
    if (MediaPlayer1->mode() != PlayerMode::Paused)
        return;
    MediaPlayer1->notify = false;
    MediaPlayer1->play();
    Delay(500);
    MediaPlayer1->notify = true;
}
