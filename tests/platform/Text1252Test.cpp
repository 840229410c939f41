/*
 * Checks the conversions between code page 1252 bytes and QString in both directions on a table of
 * pairs, and that characters the code page lacks become question marks while an undefined byte
 * decodes to U+FFFD.
 */
#include "platform/core/Text1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Text1252, CrossesBetweenBytesAndUnicode)
{
    const std::pair<std::string, QString> table[] = {
        {"Score", "Score"},
        {"\xA7", QString(QChar(0xA7))},                 // the placeholder
        {"\x80", QString(QChar(0x20AC))},               // euro sign
        {"Gr\xFC\xDF" "e", QString::fromUtf8("Grüße")},
        {"\x93quoted\x94", QString::fromUtf8("“quoted”")},
    };
    for (const auto& [bytes, unicode] : table) {
        EXPECT_EQ(platform::toQString(bytes), unicode);
        EXPECT_EQ(platform::from1252QString(unicode), bytes);
    }
}

TEST(Text1252, CharactersTheCodePageCannotHoldBecomeQuestionMarks)
{
    // A character beyond the BMP, which takes two UTF-16 units in a QString, still yields a single
    // question mark.
    EXPECT_EQ(platform::from1252QString(QString::fromUtf8("a\u0141b\U0001F600c")), "a?b?c");
    EXPECT_EQ(platform::toQString("\x81").at(0), QChar(0xFFFD));
}

} // namespace
