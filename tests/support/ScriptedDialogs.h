#pragma once
// Boxes answered from a script. Every box is recorded; a box that the test
// did not script fails the test. A hook can run while a box is "open", the
// way timers and sockets run behind a real modal box.
#include "platform/core/Dialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace support {

struct BoxRecord {
    enum Type { Message, Input, Error } type = Message;
    platform::BoxKind kind = platform::BoxKind::Plain;
    platform::BoxButtons buttons = platform::BoxButtons::Ok;
    std::string caption;
    std::string text; // the message, the input box's prompt, or the error
    std::string defaultValue;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    // The next message box is answered so (Ok for an OK box).
    ScriptedDialogs& answer(platform::BoxAnswer answer, std::function<void()> whileOpen = {});
    // The next input box: OK with this text.
    ScriptedDialogs& type(const std::string& text, std::function<void()> whileOpen = {});
    // The next input box: Cancel.
    ScriptedDialogs& cancel(std::function<void()> whileOpen = {});
    // The next box is the default error box.
    ScriptedDialogs& expectError(std::function<void()> whileOpen = {});

    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    std::vector<std::string> errors() const;
    int beeps() const { return beeps_; }
    size_t pending() const { return script_.size(); }
    void reset();

    platform::BoxAnswer messageBox(platform::BoxKind kind, const std::string& text,
                                   platform::BoxButtons buttons, const std::string& caption) override;
    std::string inputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultValue) override;
    void errorBox(const std::string& message) override;
    void beep() override { ++beeps_; }

private:
    struct Step {
        BoxRecord::Type type;
        platform::BoxAnswer answer = platform::BoxAnswer::Ok;
        bool cancelled = false;
        std::string typed;
        std::function<void()> whileOpen;
    };
    bool take(BoxRecord::Type type, const BoxRecord& record, Step& step);

    std::deque<Step> script_;
    std::vector<BoxRecord> boxes_;
    int beeps_ = 0;
};

} // namespace support
