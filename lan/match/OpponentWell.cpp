/*
 * Keeps the opponent's settled cells as pixel positions built from match reports. Reports add
 * cells, push a row in from below, or remove rows. Every change ends with OnChanged.
 */
#include "lan/match/OpponentWell.h"

#include <algorithm>
#include <set>

OpponentWell::OpponentWell(RandomSource& random) : random_(random) {}

// Row and column become pixel offsets: row 19 with CellSize 30 gives Top 570. Ids count up from 1.
Cell OpponentWell::make(int row, int column, int type)
{
    return Cell{row * CellSize, column * CellSize, "Block" + std::to_string(type), true, nextId_++};
}

void OpponentWell::changed()
{
    if (OnChanged)
        OnChanged();
}

// One colour is drawn per report; the pairs are column then row, and adding stops at MaxCells.
void OpponentWell::AddStones(const std::vector<std::pair<int, int>>& pairs)
{
    const int colour = random_.next(7);
    for (const auto& [column, row] : pairs) {
        if (Cells.size() >= MaxCells)
            break;
        Cells.push_back(make(row, column, colour));
    }
    changed();
}

// Cells moved above RowsKeptAbove rows are dropped; the hole column gets no cell, so the new row
// has Columns minus one cells. Any trimming takes cells from the front of the list.
void OpponentWell::InsertLine(int hole)
{
    for (Cell& c : Cells)
        c.Top -= CellSize;
    const int highestKept = -WellEngine::RowsKeptAbove * CellSize;
    std::erase_if(Cells, [&](const Cell& c) { return c.Top < highestKept; });
    for (int column = 0; column < WellEngine::Columns; ++column)
        if (column != hole)
            Cells.push_back(make(WellEngine::Rows - 1, column, random_.next(7)));
    // Reports that piled cells onto one another cannot grow it past the bound.
    if (Cells.size() > MaxCells)
        Cells.erase(Cells.begin(), Cells.begin() + std::ptrdiff_t(Cells.size() - MaxCells));
    changed();
}

// Cells above the top (Top below 0) are never removed. Example: removing row 19 takes the cells at
// Top 570, and a cell at 540 moves down to 570.
void OpponentWell::RemoveLines(const std::vector<int>& rows)
{
    // A row named twice counts once: no cell goes twice, none moves twice as far.
    std::vector<int> unique;
    for (int row : rows)
        if (std::find(unique.begin(), unique.end(), row) == unique.end())
            unique.push_back(row);
    std::erase_if(Cells, [&](const Cell& c) {
        return c.Top >= 0 && std::find(unique.begin(), unique.end(), RowOf(c)) != unique.end();
    });
    for (int row : unique)
        for (Cell& c : Cells)
            if (c.Top < row * CellSize)
                c.Top += CellSize;
    changed();
}
