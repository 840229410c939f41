#pragma once
// What every test gets, windows or not: the virtual clock, scripted boxes
// and recording fakes, installed in place of the real services and made
// fresh for each test case, and a private folder. A box that was scripted
// but never came fails the test.
#include "platform/core/Registry.h"
#include "tests/support/Fakes.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/VirtualClock.h"

#include <string>

class QTemporaryDir;

namespace support {

VirtualClock& clock();
ScriptedDialogs& dialogs();
FakeAudio& audio();
RecordingShell& shell();
platform::Registry& registry();

// A private folder for this test case, removed after it; ends with "/".
std::string tempFolder();

// Called by the test mains: the home and data folders become private ones
// inside home, so tests never touch the user's files and may run in parallel.
void usePrivateHome(const QTemporaryDir& home);
// Called by the test mains: fresh services around every test case.
void installFreshServices();

} // namespace support
