#pragma once
// The lobby's version handshake: raw texts without a line end on the lobby
// port. Since the wire has no delimiter and TCP may split or join the
// texts, each lobby connection collects what arrives in a buffer of its own
// until its text is complete, and then gets one verdict:
// - the busy answer as soon as it has arrived, line end or not (guest);
// - a greeting or answer as soon as its literal and the nine characters of
//   its number have arrived, or a character that cannot go on the number
//   (a "-" right after the literal starts it);
// - otherwise, once a digit has arrived, after a quiet time without a byte
//   or at the close;
// - a literal without a digit after a longer wait, or at the close.
// A text that has not reached the end of its literal gets no verdict.
#include <cstdint>
#include <string>

namespace handshake {

// The host's greeting; the guest reads the version at positions 32 to 40.
constexpr const char* Greeting = "You are connected with version ";
// The guest's answer; the host reads the version at positions 14 to 22.
constexpr const char* Answer = "Here version ";
// A match host's answer to any further connection, followed by CR LF.
constexpr const char* Busy = "I am already in game!";

// Where the guest finds the host's version, and the host the guest's.
constexpr int GreetingNumberAt = 32;
constexpr int AnswerNumberAt = 14;
// At most this many characters of a version are read.
constexpr int NumberLength = 9;

// Quiet time after a digit before the number counts as complete; well
// under the 2000 ms that the guest waits before its match connect.
constexpr uint32_t QuietMs = 500;
// How long a literal waits for the first digit of its number.
constexpr uint32_t FirstDigitMs = 5000;
// A host's lobby connection that sends nothing for this long is given up.
constexpr uint32_t SilenceMs = 30000;
// A text never holds more than this.
constexpr size_t MaxText = 256;

std::string GreetingText(int32_t version);
std::string AnswerText(int32_t version);

// How far the text of one lobby connection has come.
enum class Progress {
    Open,     // its literal has not all arrived: no verdict, not even at the close
    NoDigit,  // the literal, no digit yet: judged after FirstDigitMs or at the close
    Digits,   // digits are coming: judged after QuietMs without a byte or at the close
    Complete, // judged now
};

// The data of one lobby connection until it is judged.
class TextBuffer {
public:
    // numberAt: the position of the peer's version; busyAnswer: whether the
    // busy answer may come (the guest's side).
    TextBuffer(int numberAt, bool busyAnswer);

    // Adds what arrived; false once the text is at its size limit.
    bool Add(const std::string& data);
    const std::string& Text() const { return text_; }
    Progress State() const;
    // The busy answer has arrived (what follows it does not count).
    bool IsBusy() const;
    bool Full() const { return text_.size() >= MaxText; }

private:
    int numberAt_;
    bool busyAnswer_;
    std::string text_;
};

enum class Verdict { Equal, PeerNewer, PeerOlder };

// The peer's version from positions first to last of text, compared with
// the own one. Raises platform::ConvertError when the span is no integer.
Verdict Compare(const std::string& text, int first, int last, int32_t ownVersion);

// Whether text begins with the busy answer.
bool IsBusy(const std::string& text);

} // namespace handshake
