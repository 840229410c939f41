#pragma once
// A step that waits until a window is on the screen: it runs from the event
// loop once the window's first expose has been handled, and so painted, so
// that the step's own work (loading libraries, starting threads) does not
// delay the window's first showing.
#include <functional>

class QWidget;

namespace platform {

// window is shown (or about to be); step runs once.
void whenFirstExposed(QWidget& window, std::function<void()> step);

} // namespace platform
