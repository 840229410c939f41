#pragma once
// The real boxes, sound and shell of the window layer.

namespace platform {

class Shell;

// Makes the real boxes (Qt), sound (SDL2_mixer) and shell the ones in use,
// unless a test installed its own. Both programs call it at start.
void installRealServices();

Shell& realShell();

} // namespace platform
