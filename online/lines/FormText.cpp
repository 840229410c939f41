/*
 * Percent-encodes form values through Qt and builds the mail's message text, in which each line
 * ends with the "!--n--!" marker instead of a line break.
 */
#include "online/lines/FormText.h"

#include "common/text/TextRoutines.h"

#include <QByteArray>

namespace {

// Besides letters, digits and "-._~", what a value carries as it is.
constexpr const char* kKeptInValue = "!$'()*,;:@/?";

constexpr const char* kLineEnd = "!--n--!";

} // namespace

std::string FormValue(const std::string& text)
{
    // toPercentEncoding keeps letters, digits and "-._~" plus the listed bytes: "a b&c" becomes
    // "a%20b%26c".
    return QByteArray::fromStdString(text).toPercentEncoding(kKeptInValue).toStdString();
}

std::string FormField(const std::string& name, const std::string& value)
{
    return name + "=" + FormValue(value);
}

std::vector<std::string> MemoLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop stops at the end of the text, so a final '\n' starts no line: "a\r\nb\n" gives
    // {"a", "b"}.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Only a CR just before the break is removed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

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

std::string MailFieldValue(const std::vector<std::string>& lines)
{
    // A blank encodes as "%20" already, and "&amp;" as "%26amp;".
    std::string out;
    for (const std::string& line : lines)
        out += FormValue(ReplaceChar('&', "&amp;", line)) + kLineEnd;
    return out;
}
