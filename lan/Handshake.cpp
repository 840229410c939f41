/*
 * Builds the greeting and answer texts and judges what one lobby connection received. TextBuffer
 * caps the collected data at MaxText and tells whether the text may be complete, Compare reads the
 * peer's version from a fixed span, and IsBusy recognises the busy reply.
 */
#include "lan/Handshake.h"
#include "common/StrictInt.h"
#include "common/TextRoutines.h"

namespace handshake {

std::string GreetingText(int32_t version)
{
    return Greeting + std::to_string(version);
}

std::string AnswerText(int32_t version)
{
    return Answer + std::to_string(version);
}

TextBuffer::TextBuffer(std::vector<std::string> openings) : openings_(std::move(openings)) {}

bool TextBuffer::Add(const std::string& data)
{
    // Only what still fits is taken: with 250 bytes held and 20 arriving, 6 are kept and Full
    // becomes true.
    text_ += data.substr(0, MaxText - std::min(MaxText, text_.size()));
    return !Full();
}

bool TextBuffer::Ready() const
{
    if (text_.empty())
        return false;
    if (Full())
        return true;
    // A text that is still a proper prefix of any opening, such as "Here ver", is not complete.
    for (const std::string& opening : openings_) {
        // Still on its way: wait for the rest, however long the pause.
        if (text_.size() < opening.size() && opening.compare(0, text_.size(), text_) == 0)
            return false;
    }
    return true;
}

Verdict Compare(const std::string& text, int first, int last, int32_t ownVersion)
{
    const int32_t peer = StrToInt(Substring(first, last, text));
    if (peer > ownVersion)
        return Verdict::PeerNewer;
    if (peer < ownVersion)
        return Verdict::PeerOlder;
    return Verdict::Equal;
}

bool IsBusy(const std::string& text)
{
    std::string t = text;
    // Only one trailing CR LF is stripped.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0)
        t.resize(t.size() - 2);
    return t == Busy;
}

} // namespace handshake
