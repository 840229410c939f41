/*
 * The Qt-backed Dialogs that installRealServices puts in place; each box's behaviour is in
 * QtDialogs.cpp.
 */
#pragma once
#include "platform/core/Dialogs.h"

namespace platform {

class QtDialogs : public Dialogs {
public:
    BoxAnswer messageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                         const std::string& caption) override;
    std::string inputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultValue) override;
    void errorBox(const std::string& message) override;
    void beep() override;
};

} // namespace platform
