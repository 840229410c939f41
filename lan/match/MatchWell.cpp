#include "lan/match/MatchWell.h"
#include "common/game/FallInterval.h"

#include <algorithm>
#include <set>

MatchWell::MatchWell(RandomSource& random) : WellEngine(MatchLayout::BarWidth, MatchLayout::WellBottom, random)
{
    // The window may route these through its own handler guard instead.
    Timer1.OnTimer = platform::guard([this] { Tick(); });
    Timer2.OnTimer = platform::guard([this] { Timer2Timer(); });
}

void MatchWell::SendLine(const std::string& line)
{
    if (Send)
        Send(line);
}

void MatchWell::NewGame(int32_t level)
{
    Random.reseedFromClock();
    GameGeneration.next();
    playing_ = false;
    inserting_ = false;
    HoleColumn = Random.next(Columns);
    HoleLineCount = 0;
    Cells.clear();
    PieceFalling = false;
    LooseCount = 0;
    Level = level;
    Timer1.setInterval(uint32_t(FallInterval(Level)));
    SequenceIndex = 1;
    NextPieceType = PieceSequence.empty() ? Random.next(7) : PieceSequence[0];
    Score = 0;
    DropRows = 0;
    Lines = 0;
    PendingLines = 0;
    Clearing = false;
    UpdateStatus();
    FieldSharing = false;
}

void MatchWell::StartPlay()
{
    playing_ = true;
    // Opponent lines going in now switch the timers on when they are done.
    if (inserting_)
        return;
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
}

void MatchWell::StopPlay()
{
    playing_ = false;
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    GameGeneration.next();
}

void MatchWell::UpdateStatus()
{
    Changed();
}

int MatchWell::DrawNextPieceType()
{
    if (SequenceIndex < PieceSequence.size())
        return PieceSequence[SequenceIndex++];
    return Random.next(7);
}

bool MatchWell::TopsOut() const
{
    if (BlockCount() <= 4)
        return false;
    // A piece that opponent lines lifted above the top counts as in row 0.
    for (int b = 0; b < 4; ++b)
        if (PieceBlock(b).Top <= 0)
            return true;
    return false;
}

void MatchWell::PieceLandedInTopRow()
{
    if (OnTopOut)
        OnTopOut();
}

std::string MatchWell::CellText(const Cell& c) const
{
    return std::to_string(ColumnOf(c)) + ";" + std::to_string(RowOf(c));
}

void MatchWell::PieceLanded()
{
    if (!FieldSharing)
        return;
    std::string list;
    for (int b = 0; b < 4; ++b)
        list += (b ? ";" : "") + CellText(PieceBlock(b));
    SendLine("FIELD STONES " + list);
}

void MatchWell::SendWholeField()
{
    // Without a falling piece the last four cells have settled too.
    const size_t count = PieceFalling ? size_t(SettledCount()) : Cells.size();
    std::string list;
    for (size_t n = 0; n < count; ++n) {
        const std::string pair = CellText(Cells[n]);
        if (!list.empty() && list.size() + 1 + pair.size() > MaxStonesList) {
            SendLine("FIELD STONES " + list);
            list.clear();
        }
        list += (list.empty() ? "" : ";") + pair;
    }
    if (!list.empty())
        SendLine("FIELD STONES " + list);
}

void MatchWell::FullRowsFound(const std::vector<int>& rows)
{
    if (!FieldSharing)
        return;
    std::string list;
    for (int row : rows)
        list += (list.empty() ? "" : ";") + std::to_string(row);
    SendLine("FIELD LINEKILL " + list);
}

void MatchWell::PlayClearSound(int rows)
{
    Sounds.play(rows >= 4 ? "4er" : "Linekill");
}

void MatchWell::AddClearToScore(int rows)
{
    Score += RowScore(rows, Level);
    Lines += rows;
    UpdateStatus();
}

void MatchWell::ClearFinished(int rows)
{
    if (rows >= 2)
        SendLine("LINES " + std::to_string(rows - 1));
    if (!InsertPendingLines())
        return; // the match ended meanwhile; the next NewGame clears the flag
    Clearing = false;
}

int MatchWell::Height() const
{
    int height = Rows;
    for (int n = 0; n < SettledCount(); ++n)
        height = std::min(height, RowOf(Cells[size_t(n)]));
    return height;
}

void MatchWell::Timer2Timer()
{
    SendLine("HEIGHT " + std::to_string(Height()));
}

void MatchWell::LinesArrived(int32_t n)
{
    if (n < 0)
        return;
    PendingLines = std::min(MaxPendingLines, PendingLines + std::min(n, MaxPendingLines));
    if (Clearing)
        return; // they go in when the clear is done
    if (inserting_) {
        // They join the lines going in; a count of 0 joins none but is heard.
        if (n == 0)
            Sounds.play("OpponentLine");
        return;
    }
    // A count of 0 too is heard and restarts the timers.
    InsertPendingLines(true);
}

bool MatchWell::InsertPendingLines(bool evenNone)
{
    const uint64_t game = GameGeneration.current();
    inserting_ = true;
    for (bool first = true; PendingLines > 0 || (first && evenNone); first = false) {
        const int32_t batch = PendingLines;
        PendingLines = 0;
        Sounds.play("OpponentLine");
        Timer1.setEnabled(false);
        Timer2.setEnabled(false);
        for (int32_t i = 0; i < batch; ++i) {
            AddOpponentLine();
            if (!GameGeneration.still(game))
                return false;
        }
        if (playing_) {
            Timer2.setEnabled(true);
            Timer1.setEnabled(true);
        }
    }
    inserting_ = false;
    return true;
}

void MatchWell::AddOpponentLine()
{
    const uint64_t game = GameGeneration.current();
    const int settled = PieceFalling ? SettledCount() : BlockCount();
    for (int n = 0; n < settled; ++n)
        Cells[size_t(n)].Top -= CellSize;
    if (PieceFalling) {
        // The piece rises with the stack when the stack would reach into it
        // or the new row would come where it is: no two cells ever share a
        // square, and the piece never completes a row it is not part of.
        bool lift = !CanMove(0, 0);
        for (int b = 0; b < 4; ++b)
            if (RowOf(PieceBlock(b)) >= Rows - 1)
                lift = true;
        if (lift)
            MovePiece(-CellSize, 0, false);
    }
    const int highestKept = -RowsKeptAbove * CellSize;
    const auto settledEnd = Cells.begin() + (PieceFalling ? SettledCount() : BlockCount());
    Cells.erase(std::remove_if(Cells.begin(), settledEnd, [&](const Cell& c) { return c.Top < highestKept; }),
                settledEnd);

    // The new row comes before the falling piece, which stays the last four.
    std::vector<Cell> row;
    for (int column = 0; column < Columns; ++column)
        if (column != HoleColumn)
            row.push_back(MakeCell(Rows - 1, column, "BlockKill1"));
    std::set<uint64_t> added;
    for (const Cell& c : row)
        added.insert(c.Id);
    Cells.insert(PieceFalling ? Cells.end() - 4 : Cells.end(), row.begin(), row.end());
    Repaint();

    platform::Delay(500);
    if (!GameGeneration.still(game))
        return; // an end has taken the cells away meanwhile

    for (Cell& c : Cells)
        if (added.count(c.Id))
            c.Bitmap = "Block" + std::to_string(Random.next(7));
    ++HoleLineCount;
    if (FieldSharing)
        SendLine("FIELD LINE " + std::to_string(HoleColumn));
    if (HoleLineCount >= 4) {
        HoleColumn = Random.next(Columns);
        HoleLineCount = 0;
    }
    Changed();
}

void MatchWell::FreeAllCells()
{
    Cells.clear();
    PieceFalling = false;
    LooseCount = 0;
    Changed();
}
