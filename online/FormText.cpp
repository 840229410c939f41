/*
 * Percent-encodes form values and turns memo text into lines, which are joined with a line-end
 * marker for mail.
 */
#include "online/FormText.h"

#include <cstring>

namespace {

// The zero check matters because strchr would otherwise match the string's own terminator.
bool keptAsItIs(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("-._~!$'()*,;:@/?", c) != nullptr;
}

// Every other byte becomes % and two uppercase hex digits: space 0x20 gives "%20", byte 0xE4 gives
// "%E4".
void appendEncoded(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    if (keptAsItIs(c)) {
        out += char(c);
        return;
    }
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

constexpr const char* kLineEnd = "!--n--!";

} // namespace

std::string FormValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        appendEncoded(out, c);
    return out;
}

std::string FormField(const std::string& name, const std::string& value)
{
    return name + "=" + FormValue(value);
}

// Splits on '\n' and drops one trailing '\r' per line. Empty text gives no lines, a final newline
// adds no empty line, and "a\n\nb" gives three lines.
std::vector<std::string> MemoLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Only spaces and ampersands change; the marker follows every line, the last one included.
std::string MailText(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        for (char c : line) {
            if (c == ' ')
                out += "%20";
            else if (c == '&')
                out += "&amp;";
            else
                out += c;
        }
        out += kLineEnd;
    }
    return out;
}

// The ampersand becomes "%26amp;", which reads as "&amp;" once decoded; the marker is appended
// without encoding.
std::string MailFieldValue(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        for (unsigned char c : line) {
            if (c == ' ')
                out += "%20";
            else if (c == '&')
                out += "%26amp;";
            else
                appendEncoded(out, c);
        }
        out += kLineEnd;
    }
    return out;
}
