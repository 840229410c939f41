#pragma once
// What a window manager may do with the game's windows. Qt's own hints do
// not hold every window manager to the title-bar buttons a window asks for
// (openbox offers minimise on any normal or dialog window), so each window
// also asks in the ways X11 window managers honour: the window's type, the
// Motif hints, and the window it belongs to.
class QWidget;

namespace platform {

// Call once when the window is made, and again when it gets an owner. From
// then on, each time the window shows, its Qt title-bar hints are told to
// the window manager: with the minimise button it is a normal window; without
// it, a window that offers only its close box. Neither is maximised or
// resized: every window of the game has a fixed size.
//
// With an owner (the window that is disabled while this one shows), the
// window stays with it (transient for it), and when a window manager
// minimises it anyway, activating the disabled owner brings it back.
void askWindowManager(QWidget* window, QWidget* owner = nullptr);

} // namespace platform
