#pragma once
// What every test of a window gets: the services of CoreSupport.h, the
// screen-mode fake, keys pressed as a user would, and screenshots.
#include "tests/support/CoreSupport.h"
#include "tests/support/Screenshot.h"

class QWidget;

namespace support {

FakeDisplayModes& displayModes();

// A key pressed and released as the user would: it goes to the window's
// focus widget (or the window) and passes the window's key preview.
void pressKey(QWidget& window, int qtKey, bool autoRepeat = false);
void releaseKey(QWidget& window, int qtKey, bool autoRepeat = false);

// Called by the test main of window tests, after installFreshServices.
void installFreshWindowServices();

} // namespace support
