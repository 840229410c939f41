/*
 * Builds the handshake texts and judges a lobby connection's collected text. TextBuffer caps what
 * arrives and tells how far the number after the literal has come. Compare reads the peer's
 * version from a fixed span, and IsBusy checks for the busy answer at the start of the text.
 */
#include "lan/match/Handshake.h"
#include "common/files/StrictInt.h"
#include "common/text/TextRoutines.h"

#include <cstring>

namespace handshake {

std::string GreetingText(int32_t version)
{
    return Greeting + std::to_string(version);
}

std::string AnswerText(int32_t version)
{
    return Answer + std::to_string(version);
}

TextBuffer::TextBuffer(int numberAt, bool busyAnswer) : numberAt_(numberAt), busyAnswer_(busyAnswer) {}

bool TextBuffer::Add(const std::string& data)
{
    // Takes only what still fits: with 250 bytes held and 20 arriving, 6 are kept. min keeps the
    // subtraction from wrapping.
    text_ += data.substr(0, MaxText - std::min(MaxText, text_.size()));
    return !Full();
}

bool TextBuffer::IsBusy() const
{
    return busyAnswer_ && handshake::IsBusy(text_);
}

Progress TextBuffer::State() const
{
    if (IsBusy() || Full())
        return Progress::Complete;
    // numberAt_ counts from 1, so the literal is numberAt_ - 1 characters long, e.g. 13 for the
    // answer.
    const size_t literal = size_t(numberAt_ - 1);
    if (text_.size() < literal)
        return Progress::Open;
    const std::string number = text_.substr(literal);
    // Nine characters after the literal complete the number, whatever they are.
    if (number.size() >= size_t(NumberLength))
        return Progress::Complete;
    // A leading '-' belongs to the number but is no digit, so "Here version -" alone is still
    // NoDigit.
    size_t end = !number.empty() && number[0] == '-' ? 1 : 0;
    const size_t firstDigit = end;
    while (end < number.size() && number[end] >= '0' && number[end] <= '9')
        ++end;
    // For example, "12x" stops at 'x' and is complete at once.
    if (end < number.size())
        return Progress::Complete; // nothing more can go on the number
    return end > firstDigit ? Progress::Digits : Progress::NoDigit;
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
    // Only the first strlen(Busy) characters are compared, so a trailing CR LF or further data
    // does not matter; a shorter text is never busy.
    return text.compare(0, std::strlen(Busy), Busy) == 0;
}

} // namespace handshake
