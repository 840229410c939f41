#pragma once
#include <string>

class QWidget;

namespace support {

// Writes the window as it would show on screen to
// build/screenshots/<name>.png, for a person to look at.
void screenshot(QWidget& window, const std::string& name);

} // namespace support
