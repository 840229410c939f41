#pragma once
// The well of a match: the engine with a fixed level, the piece sequence
// that both players share, opponent lines that enter from below, the
// reports that feed the opponent's mirror, and the "LINES " attack after a
// clear of two rows or more. The local match window and the online window
// run one each; the Tick, the keys, the start and the ends are theirs.
#include "core/engine/WellEngine.h"
#include "core/engine/WellLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MatchWell : public WellEngine {
public:
    // The most opponent lines that may wait: more than this would push every
    // cell out of what the well keeps anyway.
    static constexpr int32_t MaxPendingLines = RowsKeptAbove + Rows;
    // The part of a "FIELD STONES " line that a reader takes (positions 14
    // to 1000): a longer list goes out over several lines.
    static constexpr size_t MaxStonesList = 987;

    explicit MatchWell(RandomSource& random = gameRandom());

    // The cell size on a match window of this client width: the room beside
    // the side panel and the opponent-height bar, shared by the columns.
    static constexpr int CellSizeIn(int clientWidth)
    {
        return (clientWidth - MatchLayout::PanelWidth - MatchLayout::BarWidth) / Columns;
    }

    // Sends a line to the opponent; the match side that owns the well fills it in.
    std::function<void(const std::string& line)> Send;
    // A piece landed with a cell in row 0 (or above): the window's own-loss end.
    std::function<void()> OnTopOut;

    // Piece types 0-6 in the order both players get them.
    std::vector<int> PieceSequence;
    size_t SequenceIndex = 1;
    int HoleColumn = 0;
    int HoleLineCount = 0;
    int32_t PendingLines = 0;
    bool FieldSharing = false;
    bool ShowFieldOn = false;
    bool AllowFieldOn = false;
    // Sends "HEIGHT "; on exactly while the match runs, except while
    // opponent lines go in.
    platform::Timer Timer2{2000};

    // Resets the well for a match at this level. Starts nothing and sends nothing.
    void NewGame(int32_t level);
    // Play begins: the fall timer and the height timer go on.
    void StartPlay();
    // An end has begun: both timers go off for good, and every sequence
    // that waits (a clear, opponent lines, a hard drop) stops after its wait.
    void StopPlay();
    bool Playing() const { return playing_; }

    void UpdateStatus() override;
    // The row of the highest settled cell, 20 when there is none.
    int Height() const;
    void Timer2Timer();

    // "LINES " n from the opponent (0 included): while the well clears rows
    // or takes in other lines they wait and join in when that ends;
    // otherwise they go in now, with the timers off meanwhile.
    void LinesArrived(int32_t n);
    // One opponent line: the well moves up a row, and a row with one gap
    // enters at the bottom.
    void AddOpponentLine();
    // Every cell that is not falling, as "FIELD STONES " lines.
    void SendWholeField();

    // The own loss: the well fills from the bottom up, row by row.
    void LoseFill() { FillWell(); }
    // Every cell and the lose fill go, and no piece is left.
    void FreeAllCells();

protected:
    int DrawNextPieceType() override;
    bool TopsOut() const override;
    void PieceLandedInTopRow() override;
    void PieceLanded() override;
    void FullRowsFound(const std::vector<int>& rows) override;
    void PlayClearSound(int rows) override;
    void AddClearToScore(int rows) override;
    bool ClearMayGoOn(uint64_t game) const override { return GameGeneration.still(game); }
    void ClearAbandoned() override {}
    void ClearFinished(int rows) override;
    bool DropMayGoOn(uint64_t game) const override { return GameGeneration.still(game); }

private:
    void SendLine(const std::string& line);
    // Inserts the waiting lines, and those that arrive meanwhile; false when
    // the match ended during the waits. evenNone: a first round runs (the
    // sound, the timers off and on) also when no line waits.
    bool InsertPendingLines(bool evenNone = false);
    std::string CellText(const Cell& c) const;

    bool playing_ = false;
    bool inserting_ = false;
};
