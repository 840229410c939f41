#pragma once
// Keys as the game knows them: Windows virtual-key codes (Left 37, Up 38,
// Right 39, Down 40, Space 32, Pause 19, P 80, Alt 18, F10 121, ...).
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19,
              Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, P = 80,
              F1 = 112, F8 = 119, F9 = 120, F10 = 121;
}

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
    KeyPreview(QWidget* form, Handler keyDown, Handler keyUp, Keeps keeps = {});
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    Handler keyDown_;
    Handler keyUp_;
    Keeps keeps_;
};

// The keys a falling-block well uses: the arrows, Space, Pause and P.
bool isGameKey(int key);

} // namespace platform
