#pragma once
// Keys from the window system, turned into the codes the game knows
// (VirtualKeys.h), and seen by a window before its controls.
#include "platform/core/VirtualKeys.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

// The virtual-key code of a Qt key; 0 when there is none.
int virtualKey(int qtKey);

// Lets a window see every key before its controls do. The handler may set
// the key to 0 to swallow it. Releases that X11 sends for auto-repeat are
// dropped; repeated presses go through. A hidden control gets no key.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(int& key)>;
    // Whether the window keeps a key for itself (its game's keys while the
    // game runs): such a key, pressed or released, reaches no control after
    // the handler, not even one that kept the focus while it was hidden.
    using Keeps = std::function<bool(int key)>;
    // The characters a press types (Windows-1252), after its key handler.
    // A kept press types for the window only; so does a press without a
    // key code whose keeps(0) holds.
    using Typed = std::function<void(char c)>;
    KeyPreview(QWidget* form, Handler keyDown, Handler keyUp, Keeps keeps = {}, Typed typed = {});
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    Handler keyDown_;
    Handler keyUp_;
    Keeps keeps_;
    Typed typed_;
};

// The keys a falling-block well uses: the arrows, Space, Pause and P.
bool isGameKey(int key);

} // namespace platform
