#pragma once
// Modal boxes. Each one keeps dispatching window messages while it is open,
// so timers and sockets go on behind it. Texts are Windows-1252.
#include <string>

namespace platform {

enum class BoxKind { Plain, Warning, Error, Information, Confirmation };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A CR in the text starts a new line. An empty caption means the
    // application's title.
    virtual BoxAnswer messageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                                 const std::string& caption = {}) = 0;
    // OK gives the text typed; Cancel (or closing the box) gives defaultValue.
    virtual std::string inputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultValue) = 0;
    // The platform's default error box: shows an error that stopped a handler.
    virtual void errorBox(const std::string& message) = 0;
    // The default system sound.
    virtual void beep() = 0;
};

Dialogs& dialogs();
void setDialogs(Dialogs* dialogs);  // nullptr: back to the real one
// The window layer gives the real one at program start (RealServices.h).
void setRealDialogs(Dialogs* dialogs);

// Shorthands for the common boxes.
void ShowMessage(const std::string& text);
BoxAnswer MessageBox(BoxKind kind, const std::string& text, BoxButtons buttons);

} // namespace platform
