#pragma once
// The cells of the opponent's-well window: a copy of the opponent's settled
// cells, built from the "FIELD" reports of the match lines. Positions come
// from the reports; colours are drawn here, one per report.
#include "core/RandomSource.h"
#include "core/WellEngine.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class OpponentWell {
public:
    static constexpr int Columns = 10;
    static constexpr int Rows = 20;
    // Cells pushed higher than this many rows above the top are dropped,
    // and the mirror never holds more cells than these rows can.
    static constexpr int RowsKeptAbove = 40;
    static constexpr size_t MaxCells = size_t(Columns) * (Rows + RowsKeptAbove);

    explicit OpponentWell(RandomSource& random = gameRandom());

    int CellSize = 30;
    std::vector<Cell> Cells; // "StomraObjekt" n is Cells[n - 1]
    std::function<void()> OnChanged;

    int BlockCount() const { return int(Cells.size()); }
    int RowOf(const Cell& c) const { return c.Top / CellSize; }

    // The cells of one report, in one colour; those past MaxCells are left out.
    void AddStones(const std::vector<std::pair<int, int>>& pairs);
    // Every cell moves up a row; a row with a gap at hole fills row 19.
    void InsertLine(int hole);
    // The cells of the rows go; the cells above each row move down a row.
    void RemoveLines(const std::vector<int>& rows);

private:
    Cell make(int row, int column, int type);
    void changed();

    RandomSource& random_;
    uint64_t nextId_ = 1;
};
