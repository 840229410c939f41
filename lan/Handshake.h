#pragma once
// The lobby's version handshake: raw texts without a line end on the lobby
// port. Since the wire has no delimiter and TCP may split or join the
// texts, each lobby connection collects what arrives in a buffer of its own,
// and a text counts as complete once its fixed opening has arrived (or what
// came can no longer become it) and nothing more has come for a short quiet
// time. Each connection then gets one verdict.
#include <cstdint>
#include <string>
#include <vector>

namespace handshake {

// The host's greeting; the guest reads the version at positions 32 to 40.
constexpr const char* Greeting = "You are connected with version ";
// The guest's answer; the host reads the version at positions 14 to 22.
constexpr const char* Answer = "Here version ";
// A match host's answer to any further connection, followed by CR LF.
constexpr const char* Busy = "I am already in game!";

// Quiet time after the last data before a text counts as complete.
constexpr uint32_t QuietMs = 100;
// A text never holds more than this; a longer one is judged at once.
constexpr size_t MaxText = 256;

std::string GreetingText(int32_t version);
std::string AnswerText(int32_t version);

// The data of one lobby connection until it is judged.
class TextBuffer {
public:
    // openings: the texts the peer may send; one of them must have arrived
    // (or can no longer arrive) before the text counts as complete.
    explicit TextBuffer(std::vector<std::string> openings);

    // Adds what arrived; false once the text is over the size limit.
    bool Add(const std::string& data);
    const std::string& Text() const { return text_; }
    // Whether the quiet time, once passed, completes the text.
    bool Ready() const;
    bool Full() const { return text_.size() >= MaxText; }

private:
    std::vector<std::string> openings_;
    std::string text_;
};

enum class Verdict { Equal, PeerNewer, PeerOlder };

// The peer's version from positions first to last of text, compared with
// the own one. Raises platform::ConvertError when the span is no integer.
Verdict Compare(const std::string& text, int first, int last, int32_t ownVersion);

// The guest's test of the host's text: the busy answer, with or without a
// trailing CR LF.
bool IsBusy(const std::string& text);

} // namespace handshake
