#pragma once
// Screen modes on an X server, through its RandR extension on the window
// system's own connection: the modes of the switched output (see
// ScreenLayout.h) at the root window's depth. A change lasts for the run
// only: the restore helper at restoreProgram puts the found setting back
// when the game ends.
#include "platform/DisplayModes.h"

#include <memory>
#include <string>

namespace platform {

// None unless Qt runs on its X11 platform.
std::unique_ptr<DisplayModes> makeX11DisplayModes(const std::string& restoreProgram);

} // namespace platform
