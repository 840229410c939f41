/*
 * Tests the digest, scramble and power routines declared in Tolvex.h. md5 is checked against fixed
 * digests, and md5Decrypt is checked as a lookup that knows only keys registered before it is
 * asked. Kodieren is checked as a scramble that keeps the length, only moves letters and digits,
 * and undoes itself under the same key. Potenz is checked as a level raised to a power.
 */
#include "tolvex/Tolvex.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5, KnownDigests)
{
    // Each pair is an input and its expected lowercase hex digest; the empty input covers a
    // zero-length message.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"\xA7", "6b2b98fea11e51af3043b192f719bd69"}, // "§" hashed as its one Windows-1252 byte
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(md5(text), digest) << text;
}

TEST(Md5Decrypt, GivesBackRegisteredKeysOnly)
{
    RegisterTableKey(123456789);
    RegisterTableKey(-42);
    EXPECT_EQ(md5Decrypt(md5("123456789")), "123456789");
    EXPECT_EQ(md5Decrypt(md5("-42")), "-42");
    // Only registered keys come back, so the digest of an unregistered number, a text that is no
    // digest and an empty text all give an empty result.
    EXPECT_EQ(md5Decrypt(md5("987654321")), "");
    EXPECT_EQ(md5Decrypt("not a digest"), "");
    EXPECT_EQ(md5Decrypt(""), "");
}

bool isAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string allBytes()
{
    std::string text;
    for (int i = 0; i < 256; ++i)
        text.push_back(char(i));
    // All 256 byte values come first, then a record-like line with ';', '|' and CRLF, then 300
    // more letters.
    return text + "Brimfall;1500|Anna\r\n" + std::string(300, 'z');
}

TEST(Kodieren, IsAnInvolutionThatOnlyMovesLettersAndDigits)
{
    const std::string texts[] = {"", "Anna", "<nobody>", "1500", "a;b|c\r\n", allBytes()};
    // The keys cover zero, one, small, large and negative values and both int32 limits, so no sign
    // or overflow case is skipped.
    const int32_t keys[] = {0, 1, 37, 581203947, -1, INT32_MIN, INT32_MAX};
    for (int32_t key : keys) {
        for (const std::string& text : texts) {
            std::string scrambled = Kodieren(text, key);
            ASSERT_EQ(scrambled.size(), text.size());
            // Scrambling twice with the same key must give the input back, so one routine both
            // scrambles and unscrambles.
            EXPECT_EQ(Kodieren(scrambled, key), text) << "key " << key;
            for (size_t i = 0; i < text.size(); ++i) {
                unsigned char in = text[i], out = scrambled[i];
                // A letter or digit may turn into another letter or digit; every other byte,
                // separators included, must stay exactly as it was.
                if (isAlphanumeric(in))
                    EXPECT_TRUE(isAlphanumeric(out)) << "key " << key << " position " << i;
                else
                    EXPECT_EQ(out, in) << "key " << key << " position " << i;
            }
        }
    }
}

TEST(Kodieren, FrozenSample)
{
    // High-score files on players' disks were written this way: this must never change.
    EXPECT_EQ(Kodieren("Anna Lindqvist;48210|9", 581203947), "S8LS OS1ATzRZ9;8yaSI|e");
    EXPECT_EQ(Kodieren("0123456789", 37), "Ja00kqBLMG");
}

// Kodieren maps letters and digits only to letters and digits, so a hex digest cannot gain a '|';
// this pins that for the keys used.
TEST(Kodieren, KeyRecordUnscrambledHoldsNoBar)
{
    // The migration unscrambles every record, the key record too, and looks for "|".
    for (int32_t key : {581203947, 0, -1, 37})
        EXPECT_EQ(Kodieren(md5(std::to_string(key)), key).find('|'), std::string::npos);
}

TEST(Potenz, IsLevelToThePower)
{
    // Level 1 gives exactly 1 for any exponent; Potenz(2, 1.3) is 2 raised to 1.3, about
    // 2.4622888.
    EXPECT_DOUBLE_EQ(Potenz(1, 1.3), 1.0);
    EXPECT_NEAR(Potenz(2, 1.3), 2.4622888, 1e-6);
    EXPECT_NEAR(Potenz(9, 1.3), 17.398638, 1e-5);
}

} // namespace
