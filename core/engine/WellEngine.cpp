#include "core/engine/WellEngine.h"
#include "core/engine/PieceTable.h"

#include <algorithm>
#include <set>

WellEngine::WellEngine(int leftOffset, int fillBottom, RandomSource& random)
    : LeftOffset(leftOffset), FillBottom(fillBottom), Random(random)
{
}

void WellEngine::Changed()
{
    if (OnChanged)
        OnChanged();
}

void WellEngine::Repaint()
{
    Changed();
    if (OnRepaint)
        OnRepaint();
}

Cell WellEngine::MakeCell(int row, int column, const std::string& bitmap)
{
    return Cell{row * CellSize, LeftOffset + column * CellSize, bitmap, true, nextId_++};
}

void WellEngine::SpawnPiece()
{
    PieceType = NextPieceType;
    NextPieceType = DrawNextPieceType();
    PreviewType = NextPieceType;
    const std::string bitmap = "Block" + std::to_string(PieceType);
    for (const PiecePlace& place : PieceTable[size_t(PieceType)])
        Cells.push_back(MakeCell(place.row, place.column, bitmap));
    // No test whether the places are free: a piece over settled cells
    // falls while it can and ends the game when it cannot.
    PieceFalling = true;
    Changed();
}

bool WellEngine::CanMove(int dTop, int dLeft) const
{
    bool result = true;
    const int settled = SettledCount();
    for (int b = 0; b < 4; ++b) {
        const int top = PieceBlock(b).Top + dTop;
        const int left = PieceBlock(b).Left + dLeft;
        if (top >= Rows * CellSize || left < LeftOffset || left >= LeftOffset + Columns * CellSize)
            result = false;
        for (int n = 0; n < settled && result; ++n)
            if (Cells[size_t(n)].Top == top && Cells[size_t(n)].Left == left)
                result = false;
    }
    return result;
}

void WellEngine::MovePiece(int dTop, int dLeft, bool check)
{
    if (check && !CanMove(dTop, dLeft))
        return;
    for (int b = 0; b < 4; ++b) {
        PieceBlock(b).Top += dTop;
        PieceBlock(b).Left += dLeft;
    }
    Changed();
}

int WellEngine::CellOffset(int a, int b, int axis) const
{
    return axis == 1 ? PieceBlock(b).Top - PieceBlock(a).Top : PieceBlock(b).Left - PieceBlock(a).Left;
}

bool WellEngine::IsFree(const std::array<int, 4>& tops, const std::array<int, 4>& lefts) const
{
    const int settled = SettledCount();
    for (int n = 0; n < settled; ++n)
        for (int k = 0; k < 4; ++k)
            if (Cells[size_t(n)].Top == tops[size_t(k)] && Cells[size_t(n)].Left == lefts[size_t(k)])
                return false;
    return true;
}

void WellEngine::RotatePiece()
{
    if (PieceType == SquarePiece)
        return;
    const Cell& pivot = PieceBlock(1);
    std::array<int, 4> tops{}, lefts{};
    for (int i = 0; i < 4; ++i) {
        // A quarter turn clockwise on screen: right of the pivot becomes below it.
        tops[size_t(i)] = pivot.Top + CellOffset(1, i, 2);
        lefts[size_t(i)] = pivot.Left - CellOffset(1, i, 1);
    }
    // Walls and floor never block a turn: the piece is pushed back inside.
    auto shiftAll = [](std::array<int, 4>& v, int by) {
        for (int& x : v)
            x += by;
    };
    const int right = LeftOffset + Columns * CellSize;
    for (size_t b = 0; b < 4; ++b) {
        while (tops[b] < 0)
            shiftAll(tops, CellSize);
        while (tops[b] >= Rows * CellSize)
            shiftAll(tops, -CellSize);
        while (lefts[b] < LeftOffset)
            shiftAll(lefts, CellSize);
        while (lefts[b] >= right)
            shiftAll(lefts, -CellSize);
    }
    if (!IsFree(tops, lefts)) {
        Sounds.beep();
        return;
    }
    for (int b = 0; b < 4; ++b) {
        PieceBlock(b).Top = tops[size_t(b)];
        PieceBlock(b).Left = lefts[size_t(b)];
    }
    Changed();
}

bool WellEngine::TopsOut() const
{
    for (int b = 0; b < 4; ++b)
        if (PieceBlock(b).Top == 0)
            return true;
    return false;
}

void WellEngine::Tick()
{
    if (!Timer1.enabled())
        return;
    if (!PieceFalling) {
        SpawnPiece(); // no fall step in this Tick
    } else if (CanMove(CellSize, 0)) {
        MovePiece(CellSize, 0, false);
    } else {
        if (TopsOut()) {
            PieceLandedInTopRow();
            return;
        }
        PieceLanded();
        PieceFalling = false;
        Sounds.play("Plock");
        Score += DropRows * Level;
        DropRows = 0;
        UpdateStatus();
    }
    // The piece that has just landed is still among the last four cells, so
    // a row it completed is found in the next Tick, after the next piece.
    ClearFullRows();
}

std::vector<int> WellEngine::FullRows() const
{
    std::array<int, Rows> perRow{};
    const int settled = SettledCount();
    for (int n = 0; n < settled; ++n) {
        const Cell& c = Cells[size_t(n)];
        if (c.Top >= 0 && RowOf(c) < Rows)
            ++perRow[size_t(RowOf(c))];
    }
    std::vector<int> full;
    for (int row = 0; row < Rows; ++row)
        if (perRow[size_t(row)] >= Columns)
            full.push_back(row);
    return full;
}

void WellEngine::ClearFullRows()
{
    if (BlockCount() <= 4 || !Timer1.enabled())
        return;
    const std::vector<int> rows = FullRows();
    if (rows.empty())
        return;
    const int k = int(rows.size());
    std::set<uint64_t> doomed;
    for (int n = 0; n < SettledCount(); ++n) {
        const Cell& c = Cells[size_t(n)];
        if (c.Top >= 0 && std::find(rows.begin(), rows.end(), RowOf(c)) != rows.end())
            doomed.insert(c.Id);
    }
    FullRowsFound(rows);
    const uint64_t game = GameGeneration.current();
    Clearing = true;
    Timer1.setEnabled(false);
    PlayClearSound(k);

    for (const char* flash : {"BlockKill1", "BlockKill2"}) {
        for (Cell& c : Cells)
            if (doomed.count(c.Id))
                c.Bitmap = flash;
        Repaint();
        platform::Delay(200);
        if (!ClearMayGoOn(game))
            return ClearAbandoned();
    }
    // Freeing the cleared cells renumbers the rest in their order, so the
    // falling piece stays the last four.
    std::erase_if(Cells, [&](const Cell& c) { return doomed.count(c.Id) != 0; });
    Changed();
    AddClearToScore(k);
    if (!ClearMayGoOn(game))
        return ClearAbandoned();

    for (int row : rows) {
        platform::Delay(200);
        if (!ClearMayGoOn(game))
            return ClearAbandoned();
        // Top down: each cell ends as many rows lower as there were full rows below it.
        const int rowTop = row * CellSize;
        for (int n = 0; n < SettledCount(); ++n)
            if (Cells[size_t(n)].Top < rowTop)
                Cells[size_t(n)].Top += CellSize;
        // A cell that opponent lines pushed above the top may come down into
        // the piece that has just entered: the piece rises instead, as it
        // does before an opponent line, so no two cells share a square.
        for (int rise = 0; PieceFalling && !CanMove(0, 0) && rise < BlockCount(); ++rise)
            MovePiece(-CellSize, 0, false);
        Changed();
    }
    Timer1.setEnabled(true);
    ClearFinished(k);
}

void WellEngine::SoftDrop()
{
    if (!Timer1.enabled())
        return;
    ++DropRows;
    Tick();
}

void WellEngine::HardDrop()
{
    const uint64_t game = GameGeneration.current();
    while (PieceFalling) {
        ++DropRows;
        Tick();
        Timer1.setEnabled(false);
        platform::Delay(10);
        if (!DropMayGoOn(game))
            return;
        Timer1.setEnabled(true);
    }
}

void WellEngine::FillWell()
{
    // An end that came during a step has freed the fill: it stops there.
    const uint64_t game = GameGeneration.current();
    LooseCount = 0;
    for (int i = 0; i < Rows; ++i) {
        LooseCount += Columns;
        Changed();
        platform::Delay(40);
        if (!GameGeneration.still(game))
            return;
    }
}
