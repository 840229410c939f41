/*
 * Checks the greeting-line helpers: IsGreeting accepts only lines that start with the exact,
 * case-sensitive "Current version is", GreetingVersion turns the digits of such a line up to a
 * given position into an int32_t and throws platform::ConvertError when they are missing or not
 * all digits, and ServerIsNewer holds only for a strictly greater server number.
 */
#include "common/net/Greeting.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

// last is the 1-based position of the last character read: the digits begin at position 20, so
// with last 25 only six of "1234567" are read and 123456 comes back, while 30 reaches past the end
// and gives all seven.
struct GreetingCase {
    std::string line;
    int last;
    int32_t version;
};

class GreetingVersions : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(GreetingVersions, ReadTheServerNumberFromItsSpan)
{
    EXPECT_TRUE(IsGreeting(GetParam().line));
    EXPECT_EQ(GreetingVersion(GetParam().line, GetParam().last), GetParam().version);
}

// Ten digits, 1234567890, still fit the int32_t result.
INSTANTIATE_TEST_SUITE_P(Greeting, GreetingVersions,
                         ::testing::Values(GreetingCase{"Current version is 412", 25, 412},
                                           GreetingCase{"Current version is 1234567", 25, 123456},
                                           GreetingCase{"Current version is 1234567", 30, 1234567},
                                           GreetingCase{"Current version is 1234567890", 30, 1234567890}));

TEST(Greeting, OnlyAGreaterNumberIsNewer)
{
    EXPECT_FALSE(ServerIsNewer(412, 412));
    EXPECT_TRUE(ServerIsNewer(413, 412));
    EXPECT_FALSE(ServerIsNewer(411, 412));
}

TEST(Greeting, OtherLinesAreNoGreeting)
{
    for (const char* line : {"", "Current version i", "current version is 1", "LOCKED"})
        EXPECT_FALSE(IsGreeting(line)) << line;
}

TEST(Greeting, ANumberThatDoesNotConvertRaises)
{
    // Nothing after the prefix, a blank only, a letter first, or a space between digits each raise
    // rather than yield a number.
    for (const char* line : {"Current version is", "Current version is ", "Current version is x12", "Current version is 1 2"})
        EXPECT_THROW(GreetingVersion(line, 25), platform::ConvertError) << line;
}

} // namespace
