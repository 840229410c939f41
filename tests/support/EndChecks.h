#pragma once
// What a match window's end leaves of the well before its wait, checked
// alike for the local and the online match: their looks and end cases name
// the same parts.
#include <gtest/gtest.h>

namespace support {

template <class Look, class EndCase>
void expectTheWellAsTheEndLeavesIt(const Look& look, const EndCase& c, bool ownLoss)
{
    EXPECT_EQ(look.panels, c.panels);
    EXPECT_EQ(look.cells > 0, c.cellsStay);
    if (!c.cellsStay) {
        EXPECT_FALSE(look.piece);
    }
    EXPECT_EQ(look.loose, ownLoss ? 200 : 0) << "the lose fill covers the well";
    if (c.buttons >= 0) {
        EXPECT_EQ(look.buttons, c.buttons == 1);
    }
    if (c.gegnerHeight >= 0) {
        EXPECT_EQ(look.gegnerHeight, c.gegnerHeight);
    }
}

} // namespace support
