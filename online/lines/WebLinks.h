#pragma once
// Web addresses in texts from the server, and addresses the game builds
// for the browser. Texts are Windows-1252 bytes.
#include <cstddef>
#include <string>
#include <vector>

// A web address inside a text: its first byte and its length.
struct LinkSpan {
    size_t start = 0;
    size_t length = 0;
    bool operator==(const LinkSpan&) const = default;
};

// The addresses in text that become links: those that begin with
// "http://", "https://" or "www." (in any case) at the start of a word,
// up to the next blank or control character, without the punctuation
// that closes a sentence. Nothing else is ever a link.
std::vector<LinkSpan> FindLinks(const std::string& text);

// A player's profile page on the web host (host with an optional ":port"),
// the name percent-encoded as a form value (FormText.h).
std::string ProfileAddress(const std::string& webHost, const std::string& userName);
