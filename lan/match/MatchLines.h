#pragma once
// The fields of the match lines, taken at their fixed character positions
// and checked before use: every line comes from a peer and is untrusted.
// Each parser returns false when the line's numbers do not convert or lie
// outside what a well can hold; the reader then drops the whole line.
#include "core/engine/RandomSource.h"
#include "core/engine/WellEngine.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace match {

// The match lines that both matches, local and online, send and test as
// they are: each spelled here once.
inline const std::string kGetFieldYesLine = "GET FIELD YES";
inline const std::string kGetFieldNoLine = "GET FIELD NO";
inline const std::string kQuitLine = "QUIT";  // the reader tests it as a prefix
inline const std::string kLooseLine = "LOOSE"; // the reader tests it as a prefix

// The host's first line: "We are playing on level " + level + ";" + one
// digit per entry of the sequence.
std::string StartLine(int32_t level, const std::vector<int>& sequence);
// The level of a start line (position 25), 1 to 9.
bool StartLevel(const std::string& line, int32_t& level);
// The sequence of a start line (positions 27 to 10000): "0"-"6" give those
// types, any other character a type drawn at random.
std::vector<int> StartSequence(const std::string& line, RandomSource& random);
// One piece type per character: "0"-"6" give those types, any other
// character a type drawn at random.
std::vector<int> PieceDigits(const std::string& digits, RandomSource& random);
// 2048 piece types drawn at random, as the host makes them.
std::vector<int> NewSequence(RandomSource& random);

// "HEIGHT " n (positions 8 to 15), clamped to the well: 0 to 20 rows.
bool Height(const std::string& line, int32_t& rows);
// "LINES " n (position 7).
bool LinesCount(const std::string& line, int32_t& n);

// Rows a mirror keeps: a reported cell may lie up to this far above the top.
constexpr int32_t LowestReportedRow = -WellEngine::RowsKeptAbove;

// "FIELD STONES " column;row;... (positions 14 to 1000): every complete
// pair; a lone last field is left out. Columns 0-9, rows -40 to 19.
bool FieldStones(const std::string& line, std::vector<std::pair<int, int>>& cells);
// "FIELD LINEKILL " row;... (positions 16 to 30), rows 0-19.
bool FieldLineKill(const std::string& line, std::vector<int>& rows);
// "FIELD LINE " hole (position 12), column 0-9.
bool FieldLine(const std::string& line, int& hole);

// Whether the line's characters first..last (from 1) are exactly text.
bool At(const std::string& line, int first, const std::string& text);

} // namespace match
