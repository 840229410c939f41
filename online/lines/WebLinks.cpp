/*
 * Scans text byte by byte for web addresses that start a word and builds profile addresses for the
 * browser. A span runs to a blank, a control byte, a quote or an angle bracket, then loses the
 * trailing punctuation that closes a sentence.
 */
#include "online/lines/WebLinks.h"

#include "online/lines/FormText.h"

#include <algorithm>
#include <cctype>

namespace {

bool isWordChar(unsigned char c)
{
    return std::isalnum(c) || c >= 0x80;
}

bool startsAt(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size())
            return false;
        // Only the text is lowered: the prefixes are lower case already.
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    }
    return true;
}

size_t prefixLength(const std::string& text, size_t at)
{
    for (const char* prefix : {"http://", "https://", "www."})
        if (startsAt(text, at, prefix))
            return std::char_traits<char>::length(prefix);
    return 0;
}

bool endsAddress(unsigned char c)
{
    return c <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>';
}

bool closesSentence(char c)
{
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' || c == '\'';
}

} // namespace

std::vector<LinkSpan> FindLinks(const std::string& text)
{
    std::vector<LinkSpan> links;
    size_t at = 0;
    while (at < text.size()) {
        const size_t prefix = (at == 0 || !isWordChar(static_cast<unsigned char>(text[at - 1])))
            ? prefixLength(text, at)
            : 0;
        if (prefix == 0) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !endsAddress(static_cast<unsigned char>(text[end])))
            ++end;
        while (end > at + prefix && closesSentence(text[end - 1]))
            --end;
        if (end > at + prefix)
            links.push_back({at, end - at});
        // The scan moves past the span, or past the prefix when nothing was kept, so it always
        // advances.
        at = std::max(end, at + prefix);
    }
    return links;
}

std::string ProfileAddress(const std::string& webHost, const std::string& userName)
{
    // Only the name is encoded; the host goes in as it is.
    return "http://" + webHost + "/profiles.php?username=" + FormValue(userName);
}
