/*
 * Checks that TryStrToInt and StrToInt accept only an optional minus sign followed by decimal
 * digits within the int32_t range, with any number of leading zeros. TryStrToInt reports failure
 * by returning false and StrToInt by throwing platform::ConvertError.
 */
#include "common/files/StrictInt.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

TEST(StrictInt, ConvertsOnlyPlainDecimalIntegers)
{
    const std::pair<std::string, int32_t> good[] = {
        {"0", 0}, {"-0", 0}, {"7", 7}, {"007", 7}, {"-15", -15},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"00000000002147483647", INT32_MAX},
    };
    for (const auto& [text, expected] : good) {
        int32_t value = 1;
        EXPECT_TRUE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(StrToInt(text), expected) << text;
    }

    const std::string bad[] = {
        "", "-", "+5", " 5", "5 ", "12x", "1.0", "1e3", "0x10", "--1", "5-",
        "2147483648", "-2147483649", "99999999999999999999", std::string("1\0", 2), "\xB2",
    };
    for (const std::string& text : bad) {
        int32_t value = 99;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, 99) << "a failed conversion leaves the value alone: " << text;
        EXPECT_THROW(StrToInt(text), platform::ConvertError) << text;
    }
}

TEST(StrictInt, ErrorNamesTheText)
{
    try {
        StrToInt("12x");
        FAIL() << "no error";
    } catch (const platform::ConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
}

} // namespace
