#pragma once
// The cells of the opponent's-well window: a copy of the opponent's settled
// cells, built from the "FIELD" reports of the match lines. Positions come
// from the reports; colours are drawn here, one per report.
#include "core/engine/RandomSource.h"
#include "core/engine/WellEngine.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class OpponentWell {
public:
    // The mirror keeps what a well keeps: cells pushed higher than
    // RowsKeptAbove rows above the top are dropped, and it never holds more
    // cells than the well and those rows can.
    static constexpr size_t MaxCells =
        size_t(WellEngine::Columns) * (WellEngine::Rows + WellEngine::RowsKeptAbove);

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
