/*
 * Checks FallInterval's milliseconds for levels one to nine, its floor of 1 for huge levels and
 * its handling of levels below one, and checks RoundHalfEven, including 608.6 rounding to level
 * two's 609.
 */
#include "common/game/FallInterval.h"

#include <gtest/gtest.h>

namespace {

TEST(FallInterval, LevelsOneToNine)
{
    const int32_t expected[] = {1500, 609, 360, 247, 185, 146, 120, 100, 86};
    for (int32_t level = 1; level <= 9; ++level)
        EXPECT_EQ(FallInterval(level), expected[level - 1]) << "level " << level;
}

TEST(FallInterval, NeverBelowOneMillisecond)
{
    EXPECT_EQ(FallInterval(1000), 1); // 1500 / 7943 rounds to 0
    EXPECT_EQ(FallInterval(INT32_MAX), 1);
}

TEST(FallInterval, LevelsBelowOneFallAsLevelOne)
{
    // INT32_MIN must not overflow anywhere on its way to level one's 1500.
    for (int32_t level : {0, -1, INT32_MIN})
        EXPECT_EQ(FallInterval(level), 1500) << level;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    const std::pair<double, double> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {608.6, 609}, {7.0, 7},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(RoundHalfEven(x), expected) << x;
}

} // namespace
