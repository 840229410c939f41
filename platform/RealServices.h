#pragma once
// The real boxes, sound and shell of the window layer.
#include <string>

namespace platform {

class Shell;

// Makes the real boxes (Qt), sound and shell the ones in use, unless a test
// installed its own. The sound can be used at once; it sounds once
// openRealAudio has opened the sound system.
void installRealServices();

// Opens the sound system (SDL2_mixer, through the sound module in
// programFolder) on a thread of its own; the players and sounds used so far
// go on there once it is open. Nothing is opened from an empty folder.
void openRealAudio(const std::string& programFolder);

Shell& realShell();

} // namespace platform
