/*
 * Parses decimal integers digit by digit in 64 bits, failing at the first character that is not a
 * digit or the first step past the 32-bit range. StrToInt turns a false from TryStrToInt into
 * ConvertError.
 */
#include "common/files/StrictInt.h"

#include "platform/core/Errors.h"

bool TryStrToInt(const std::string& text, int32_t& value)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    if (pos == text.size())
        return false;
    // Magnitude of the most negative value, one more than the most positive.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after every digit, so a long run of digits fails before the 64-bit sum could
        // overflow; "-2147483648" passes with magnitude 2147483648.
        if (magnitude > limit)
            return false;
    }
    value = int32_t(negative ? -magnitude : magnitude);
    return true;
}

int32_t StrToInt(const std::string& text)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw platform::ConvertError("'" + text + "' is not a valid integer value");
    return value;
}
