#pragma once
// The falling-block engine that every well runs: the single-player well and
// both match wells. A well is an ordered list of cells, numbered from 1 in
// the order they were made: the settled cells first, the falling piece (or
// the piece that has just landed) last. Rules work on pixel positions, as
// the cells are drawn. What differs between the wells (offset, where the
// next piece comes from, sounds, reports, ends) is in the hooks below.
#include "core/engine/GameSounds.h"
#include "core/engine/RandomSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One occupied square, drawn as the image "StomraObjekt" + its number.
struct Cell {
    int Top = 0;
    int Left = 0;
    std::string Bitmap; // "Block0" .. "Block6", "BlockKill1", "BlockKill2"
    bool Visible = true;
    uint64_t Id = 0;    // stays with the cell when numbers change
};

class WellEngine {
public:
    static constexpr int Columns = 10;
    static constexpr int Rows = 20;
    // Opponent lines push cells above the top; those higher than this many
    // rows above it are dropped, so a peer cannot make a well (or its
    // mirror) grow without bound.
    static constexpr int RowsKeptAbove = 40;

    // leftOffset: pixels between the window's left edge and column 0.
    // fillBottom: the Top + CellSize of the lowest row of the end fill.
    WellEngine(int leftOffset, int fillBottom, RandomSource& random);
    virtual ~WellEngine() = default;
    WellEngine(const WellEngine&) = delete;
    WellEngine& operator=(const WellEngine&) = delete;

    const int LeftOffset;
    const int FillBottom;
    int CellSize = 30;
    std::vector<Cell> Cells; // cell n is Cells[n - 1]
    bool PieceFalling = false; // the last four cells are the falling piece
    int PieceType = 0;
    int NextPieceType = 0;
    int PreviewType = -1;  // the "Stein" bitmap the preview shows; -1 none yet
    int LooseCount = 0;    // the end fill's images "LooseObjekt" 1 .. LooseCount
    int32_t Level = 1;
    int32_t Score = 0;
    int32_t Lines = 0;
    int32_t DropRows = 0;
    bool Clearing = false;
    GameSounds Sounds; // with the SoundsOn and LinekillSoundsOn switches
    platform::Timer Timer1;

    // Called after every change that the window must draw; Repaint also
    // asks for the picture to be on screen before the next wait.
    std::function<void()> OnChanged;
    std::function<void()> OnRepaint;

    int BlockCount() const { return int(Cells.size()); }
    // Cells 1 .. BlockCount - 4; none while the well holds four or fewer.
    int SettledCount() const { return BlockCount() > 4 ? BlockCount() - 4 : 0; }
    Cell& PieceBlock(int block) { return Cells[Cells.size() - 4 + size_t(block)]; }
    const Cell& PieceBlock(int block) const { return Cells[Cells.size() - 4 + size_t(block)]; }
    int ColumnOf(const Cell& c) const { return (c.Left - LeftOffset) / CellSize; }
    int RowOf(const Cell& c) const { return c.Top / CellSize; }

    void SpawnPiece();
    bool CanMove(int dTop, int dLeft) const;
    void MovePiece(int dTop, int dLeft, bool check);
    void RotatePiece();
    bool IsFree(const std::array<int, 4>& tops, const std::array<int, 4>& lefts) const;
    int CellOffset(int a, int b, int axis) const;
    // One Tick of the game timer (also run by the Down key and the drops).
    void Tick();
    void ClearFullRows();
    // Space: the piece falls row by row until it lands.
    void HardDrop();
    // Down: one step at once, counted for the drop score.
    void SoftDrop();
    virtual void UpdateStatus() = 0;

    // The rows of the well that hold ten or more settled cells, top down.
    std::vector<int> FullRows() const;

protected:
    void Changed();
    void Repaint();
    Cell MakeCell(int row, int column, const std::string& bitmap);
    // The end fill: twenty rows of "BlockLoose" from the bottom up; it stops
    // after a step when the game has moved on meanwhile.
    void FillWell();

    // Counts the games this engine has played: every new game and every end
    // moves it on, so a sequence that waited can tell that its game is gone.
    platform::Generation GameGeneration;
    RandomSource& Random;

    virtual int DrawNextPieceType() { return Random.next(7); }
    // A piece came to rest with a cell in row 0.
    virtual bool TopsOut() const;
    virtual void PieceLandedInTopRow() = 0;
    virtual void PieceLanded() {}
    virtual void FullRowsFound(const std::vector<int>& /*rows*/) {}
    virtual void PlayClearSound(int rows) = 0;
    // The points of a clear of rows rows at once, alike in every well.
    static int32_t RowScore(int rows, int32_t level) { return (125 * rows - 25) * level; }
    virtual void AddClearToScore(int rows) = 0;
    virtual bool ClearMayGoOn(uint64_t game) const = 0;
    virtual void ClearAbandoned() = 0;
    virtual void ClearFinished(int rows) = 0;
    // After each step of a hard drop: whether the game timer goes on.
    virtual bool DropMayGoOn(uint64_t game) const = 0;

private:
    uint64_t nextId_ = 1;
};
