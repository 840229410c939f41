#pragma once
// Keys from the window system, turned into the codes the game knows
// (VirtualKeys.h), and seen by a window before its controls.
#include "platform/VirtualKeys.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

// The virtual-key code of a Qt key; 0 when there is none.
int virtualKey(int qtKey);

// Lets a window see every key before its controls do. The handler may set
// the key to 0 to swallow it. Releases that X11 sends for auto-repeat are
// dropped; repeated presses go through.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(int& key)>;
    KeyPreview(QWidget* form, Handler keyDown, Handler keyUp);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    Handler keyDown_;
    Handler keyUp_;
};

} // namespace platform
