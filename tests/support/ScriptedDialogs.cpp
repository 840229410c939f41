/*
 * Answers the program's boxes from a queue of steps that tests fill with chained answer, type,
 * cancel and expectError calls. Each box goes through take, which records it, checks that the next
 * step is of the same kind, removes that step and runs its hook before the box gives its answer. A
 * missing or mismatched step fails the test but still gives the box a neutral answer, so the code
 * under test can go on.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace support {
namespace {
const char* typeName(BoxRecord::Type type)
{
    switch (type) {
    case BoxRecord::Message: return "message box";
    case BoxRecord::Input: return "input box";
    case BoxRecord::Error: return "error box";
    }
    return "box";
}
} // namespace

ScriptedDialogs& ScriptedDialogs::answer(platform::BoxAnswer answer, std::function<void()> whileOpen)
{
    script_.push_back({BoxRecord::Message, answer, false, {}, std::move(whileOpen)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::type(const std::string& text, std::function<void()> whileOpen)
{
    script_.push_back({BoxRecord::Input, platform::BoxAnswer::Ok, false, text, std::move(whileOpen)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancel(std::function<void()> whileOpen)
{
    script_.push_back({BoxRecord::Input, platform::BoxAnswer::Ok, true, {}, std::move(whileOpen)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectError(std::function<void()> whileOpen)
{
    script_.push_back({BoxRecord::Error, platform::BoxAnswer::Ok, false, {}, std::move(whileOpen)});
    return *this;
}

std::vector<std::string> ScriptedDialogs::errors() const
{
    std::vector<std::string> out;
    for (const auto& box : boxes_)
        if (box.type == BoxRecord::Error)
            out.push_back(box.text);
    return out;
}

void ScriptedDialogs::reset()
{
    script_.clear();
    boxes_.clear();
    beeps_ = 0;
}

// The box is recorded before any check, so boxes() also lists unscripted and mismatched boxes.
bool ScriptedDialogs::take(BoxRecord::Type type, const BoxRecord& record, Step& step)
{
    boxes_.push_back(record);
    if (script_.empty()) {
        ADD_FAILURE() << "unscripted " << typeName(type) << ": \"" << record.text << "\"";
        return false;
    }
    // A mismatched step stays at the front of the script, so each later box meets it again.
    if (script_.front().type != type) {
        ADD_FAILURE() << "expected a " << typeName(script_.front().type) << " but a " << typeName(type)
                      << " came: \"" << record.text << "\"";
        return false;
    }
    step = std::move(script_.front());
    script_.pop_front();
    // The hook runs before the box returns, as if the box were still open.
    if (step.whileOpen)
        step.whileOpen();
    return true;
}

platform::BoxAnswer ScriptedDialogs::messageBox(platform::BoxKind kind, const std::string& text,
                                                platform::BoxButtons buttons, const std::string& caption)
{
    Step step;
    // Without a matching step, an OK box answers Ok and a Yes/No box answers No.
    if (!take(BoxRecord::Message, {BoxRecord::Message, kind, buttons, caption, text, {}}, step))
        return buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : platform::BoxAnswer::No;
    // An OK box answers Ok whatever the step holds, so answer() with any value fits it.
    if (buttons == platform::BoxButtons::Ok)
        return platform::BoxAnswer::Ok;
    // The wrong answer is reported but still returned.
    if (step.answer == platform::BoxAnswer::Ok)
        ADD_FAILURE() << "a Yes/No box was answered OK: \"" << text << "\"";
    return step.answer;
}

std::string ScriptedDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultValue)
{
    Step step;
    if (!take(BoxRecord::Input,
              {BoxRecord::Input, platform::BoxKind::Plain, platform::BoxButtons::Ok, caption, prompt, defaultValue},
              step))
        return defaultValue;
    // A cancelled box gives back the default value unchanged, just as an unscripted one does.
    return step.cancelled ? defaultValue : step.typed;
}

void ScriptedDialogs::errorBox(const std::string& message)
{
    Step step;
    // An error box has no caption and returns nothing, so its step only runs its hook.
    take(BoxRecord::Error, {BoxRecord::Error, platform::BoxKind::Error, platform::BoxButtons::Ok, {}, message, {}},
         step);
}

} // namespace support
