/*
 * String helpers with 1-based inclusive positions (Substring) or 0-based fields (Split), clamped
 * so that out-of-range arguments give short or empty text instead of throwing.
 */
#include "common/text/TextRoutines.h"

std::string Substring(int32_t first, int32_t last, const std::string& text)
{
    // 64-bit so that no clamp can overflow.
    int64_t from = first < 1 ? 1 : first;
    // Example: Substring(20, 25, s) on a 22-character s gives positions 20 to 22, three
    // characters; a first of 0 counts as 1.
    int64_t to = last > int64_t(text.size()) ? int64_t(text.size()) : last;
    if (to < from)
        return {};
    return text.substr(size_t(from - 1), size_t(to - from + 1));
}

std::string Split(char separator, int32_t index, const std::string& text)
{
    if (text.empty() || index < 0)
        return {};
    size_t start = 0;
    // Split(',', 2, "a,b") runs out of separators and gives empty; a last field without a
    // separator runs to the end.
    for (int32_t field = 0; field < index; ++field) {
        size_t next = text.find(separator, start);
        if (next == std::string::npos)
            return {};
        start = next + 1;
    }
    size_t end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int32_t FindInString(char c, const std::string& text)
{
    // A count, not a position: Greeting only tests it against zero.
    int32_t count = 0;
    for (char t : text)
        if (t == c)
            ++count;
    return count;
}

std::string ReplaceChar(char c, const std::string& replacement, const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char t : text) {
        if (t == c)
            out += replacement;
        else
            out.push_back(t);
    }
    return out;
}
