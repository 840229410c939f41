/*
 * Converts between Windows-1252 bytes and Unicode byte by byte, using a table only for 0x80..0x9F;
 * file-system paths go through Qt's local file-name encoding instead.
 */
#include "platform/core/Text1252.h"

#include <QFile>
#include <array>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the unassigned codes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t decode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        char16_t c = kHigh[b - 0x80];
        return c ? c : char16_t(0xFFFD);
    }
    return char16_t(b);
}

char encode(char32_t c)
{
    // Code points below 0x80 and 0xA0..0xFF come back as the same byte; others are searched in the
    // table and become 0x80 plus their index, so index 5 gives 0x85.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] && kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString toQString(const std::string& text1252)
{
    QString out;
    out.reserve(qsizetype(text1252.size()));
    for (unsigned char b : text1252)
        out.append(QChar(decode(b)));
    return out;
}

std::string from1252QString(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    // toUcs4 joins surrogate pairs first, so a character beyond the basic plane becomes a single
    // '?' rather than two.
    for (char32_t c : text.toUcs4())
        out.push_back(encode(c));
    return out;
}

QString pathToQString(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string pathFromQString(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string pathPartFrom1252(const std::string& text1252)
{
    return pathFromQString(toQString(text1252));
}

bool safeFileNamePart(const std::string& text1252)
{
    // Any "..", even inside a name like "a..b", is refused; an empty text passes, and bytes from
    // 0x80 up are allowed.
    if (text1252.find('/') != std::string::npos || text1252.find("..") != std::string::npos)
        return false;
    for (unsigned char c : text1252)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string text1252FromPath(const std::string& path)
{
    return from1252QString(pathToQString(path));
}

} // namespace platform
