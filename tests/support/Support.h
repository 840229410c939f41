#pragma once
// What every test gets: the virtual clock, scripted boxes and recording
// fakes, installed in place of the real services and made fresh for each
// test case. A box that was scripted but never came fails the test.
#include "platform/Registry.h"
#include "tests/support/Fakes.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Screenshot.h"
#include "tests/support/VirtualClock.h"

#include <QString>
#include <string>

class QWidget;

namespace support {

VirtualClock& clock();
ScriptedDialogs& dialogs();
FakeAudio& audio();
RecordingShell& shell();
FakeDisplayModes& displayModes();
platform::Registry& registry();

// A private folder for this test case, removed after it; ends with "/".
std::string tempFolder();

// A key pressed and released as the user would: it goes to the window's
// focus widget (or the window) and passes the window's key preview.
void pressKey(QWidget& window, int qtKey, bool autoRepeat = false);
void releaseKey(QWidget& window, int qtKey, bool autoRepeat = false);

} // namespace support
