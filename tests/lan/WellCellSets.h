#pragma once
// The cells of a match well and of an opponent's-well window as sets of
// (column, row), so that two wells can be compared whatever their order.
#include "lan/match/MatchWell.h"
#include "lan/OpponentsField.h"

#include <set>
#include <utility>

namespace match_test {

// The settled cells of the well (the falling piece left out).
inline std::set<std::pair<int, int>> settled(const MatchWell& well)
{
    std::set<std::pair<int, int>> out;
    const int count = well.PieceFalling ? well.SettledCount() : well.BlockCount();
    for (int n = 0; n < count; ++n)
        out.insert({well.ColumnOf(well.Cells[size_t(n)]), well.RowOf(well.Cells[size_t(n)])});
    return out;
}

// The cells the mirror shows, at its 30-pixel cell size.
inline std::set<std::pair<int, int>> mirrored(const TOpponentsField& field)
{
    std::set<std::pair<int, int>> out;
    for (const Cell& c : field.Cells.Cells)
        out.insert({c.Left / 30, c.Top / 30});
    return out;
}

} // namespace match_test
