/*
 * Pins the string helpers from Tolvex.h with table-driven cases: Substring takes 1-based inclusive
 * positions clamped to the text, Split takes 0-based fields, FindInString counts one byte, and
 * ReplaceChar replaces in a single pass. An embedded NUL or a high byte counts as an ordinary
 * character.
 */
#include "tolvex/Tolvex.h"

#include <gtest/gtest.h>

namespace {

const std::string k19 = "abcdefghijklmnopqrs";    // 19 characters
const std::string k22 = "abcdefghijklmnopqrstuv"; // 22 characters

// first and last are positions counted from 1, and both are included.
struct SubstringCase {
    int32_t first, last;
    std::string text, expected;
};

TEST(Substring, ClampsAndCuts)
{
    // {20, 25} on 22 characters gives positions 20 to 22, "tuv", but on 19 characters it starts
    // past the end and gives nothing; a first below 1 clamps to 1, and a first greater than last
    // gives empty.
    const SubstringCase cases[] = {
        {20, 25, k19, ""},
        {20, 25, k22, "tuv"},
        {0, 3, k22, "abc"},
        {1, 18, "short", "short"},
        {2, 2, "abc", "b"},
        {3, 2, "abc", ""},
        {1, 0, "abc", ""},
        {-5, -1, "abc", ""},
        {1, 5, "", ""},
        {4, 9, "abc", ""},
        {INT32_MIN, INT32_MAX, "abc", "abc"},
        {INT32_MAX, INT32_MAX, "abc", ""},
        {2, 3, std::string("a\0b\xA7", 4), std::string("\0b", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Substring(c.first, c.last, c.text), c.expected)
            << "Substring(" << c.first << ", " << c.last << ", \"" << c.text << "\")";
}

// index counts fields from 0; separators next to each other give an empty field.
struct SplitCase {
    char separator;
    int32_t index;
    std::string text, expected;
};

TEST(Split, FieldsAtSeparators)
{
    // "a;b;;c" has four fields, a, b, empty and c; any index outside 0 to 3, negative ones
    // included, gives empty, and spaces around a field are kept.
    const SplitCase cases[] = {
        {';', 0, "a;b;;c", "a"},
        {';', 1, "a;b;;c", "b"},
        {';', 2, "a;b;;c", ""},
        {';', 3, "a;b;;c", "c"},
        {';', 4, "a;b;;c", ""},
        {';', 99, "a;b;;c", ""},
        {';', 0, "whole text", "whole text"},
        {';', 1, "whole text", ""},
        {'|', 0, "|name", ""},
        {'|', 1, "|name", "name"},
        {';', 1, "a;", ""},
        {';', 0, ";;;", ""},
        {';', 1, ";;;", ""},
        {';', 3, ";;;", ""},
        {';', 4, ";;;", ""},
        {';', 0, "", ""},
        {';', 1, "", ""},
        {';', 0, " a ; b ", " a "},
        {';', -1, "a;b", ""},
        {';', INT32_MIN, "a;b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.separator, c.index, c.text), c.expected)
            << "Split('" << c.separator << "', " << c.index << ", \"" << c.text << "\")";
}

TEST(FindInString, CountsOccurrences)
{
    // The path holds two slashes; a high byte is counted like any other.
    EXPECT_EQ(FindInString('/', "Updates/a/b.exe"), 2);
    EXPECT_EQ(FindInString('/', ""), 0);
    EXPECT_EQ(FindInString('/', "none"), 0);
    EXPECT_EQ(FindInString('\xA7', "Place \xA7 of \xA7"), 2);
}

struct ReplaceCase {
    char c;
    std::string replacement, text, expected;
};

TEST(ReplaceChar, ReplacesInOnePass)
{
    // Each occurrence is replaced once and the result is not scanned again, so banana with a→aa
    // gives baanaanaa; an empty replacement deletes the character.
    const ReplaceCase cases[] = {
        {'/', "--", "a/b/c", "a--b--c"},
        {'!', " ", "one!two!", "one two "},
        {'/', "\\", "dir/file", "dir\\file"},
        {'a', "aa", "banana", "baanaanaa"},  // what a replacement brings in stays
        {'x', "", "xaxbx", "ab"},
        {'x', "y", "", ""},
        {'\xA7', "3", "Place \xA7!", "Place 3!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceChar(c.c, c.replacement, c.text), c.expected) << c.text;
}

TEST(ReplaceChar, ChainedReplacementsOfAFileName)
{
    // The inner call turns '!' into spaces, then the outer call turns '/' into backslashes.
    EXPECT_EQ(ReplaceChar('/', "\\", ReplaceChar('!', " ", "Brimfall!Music/The!Game.mp3")),
              "Brimfall Music\\The Game.mp3");
}

} // namespace
