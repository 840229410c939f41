#pragma once
// Application-wide facts that need no window: the title that boxes carry,
// and the end of the program.
#include <string>

namespace platform {

void setApplicationTitle(const std::string& title1252);
const std::string& applicationTitle();

// Ends the program: every wait returns at once, the message loop ends.
void terminateApplication();
bool applicationTerminated();
// Tests start each case with a living application.
void resetTerminated();

} // namespace platform
