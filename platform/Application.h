#pragma once
// The window side of the application: the font every window uses and the
// start without a display. The title and the end of the program are in
// AppLifetime.h, which code without windows uses too.
#include "platform/core/AppLifetime.h"

#include <QFont>
#include <string>

namespace platform {

// Makes "Tahoma" available: Wine's Tahoma when it is installed; otherwise Qt
// falls back to another sans-serif face (DejaVu Sans on Debian).
void loadFonts();

// While the application object is made: when no window system can be
// reached, say so on the error output and end with exit code 1 instead of
// aborting. Call before constructing QApplication, and endDisplayCheck
// right after it.
void exitQuietlyWithoutDisplay(const char* programName);
void endDisplayCheck();
// Without a desktop session there is no session bus, and the bus library
// would try to launch one for Qt and SDL at every start: mark it as absent
// instead. A session's bus is left as it is. Call before anything starts.
void noSessionBusLaunch();

// Tahoma with the given character height in pixels.
QFont appFont(int pixelHeight, bool bold = false, bool italic = false);

} // namespace platform
