#pragma once
// The main window's background music: the menu tracks in turn, the in-game
// track after a start, and the pause while the program is minimised.
#include "platform/core/Audio.h"

#include <cstdint>
#include <memory>
#include <string>

class Music {
public:
    Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Set by the main window before anything here runs; ends with "/".
    std::string ProgramFolder;
    std::unique_ptr<platform::MusicPlayer> MediaPlayer1;
    // Plays of the in-game track since the last switch to it.
    int32_t ThemePlayCount = 0;

    // Program start: the first track, named before Settings.dat is read ...
    void selectFirstTrack();
    // ... and played when the PlayMusic record is on. A track that cannot be
    // opened is reported here, so the rest of the start goes on.
    void startAtProgramStart(bool playMusic);
    // The settings window's OK: stops playing music or starts the current track.
    void applyMusicSetting(bool playMusic);

    void SwitchToInGameTrack();
    void MediaPlayer1Notify();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();

private:
    bool playing() const;
    std::string track(const char* name) const { return ProgramFolder + name; }
};
