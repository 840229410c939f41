/*
 * Parses the match lines by fixed character positions counted from 1. Each parser cuts its field
 * with Substring, converts it with TryStrToInt and checks its range before writing the
 * out-parameter, so a refused line leaves the caller's value untouched. StartLine writes the
 * host's first line, and StartLevel and StartSequence read it back.
 */
#include "lan/match/MatchLines.h"
#include "common/files/StrictInt.h"
#include "common/text/TextRoutines.h"

#include <algorithm>

namespace match {
namespace {

// Once a well has used up these 2048 entries, DrawNextPieceType falls back to random draws.
constexpr int SequenceLength = 2048;

// The fields of a ";" list, each converted; false when one does not.
bool Numbers(const std::string& list, std::vector<int32_t>& out)
{
    const int32_t fields = FindInString(';', list) + 1;
    out.clear();
    out.reserve(size_t(fields));
    for (int32_t i = 0; i < fields; ++i) {
        int32_t value = 0;
        // One field that does not convert fails the whole list, and out then holds only the fields
        // before it.
        if (!TryStrToInt(Split(';', i, list), value))
            return false;
        out.push_back(value);
    }
    return true;
}

} // namespace

bool At(const std::string& line, int first, const std::string& text)
{
    // The last position is first plus the text's length minus one: At(line, 7, "STONES") compares
    // characters 7 to 12.
    return Substring(first, first + int(text.size()) - 1, line) == text;
}

std::string StartLine(int32_t level, const std::vector<int>& sequence)
{
    std::string line = "We are playing on level " + std::to_string(level) + ";";
    for (int type : sequence)
        line += char('0' + type);
    return line;
}

bool StartLevel(const std::string& line, int32_t& level)
{
    int32_t value = 0;
    // "We are playing on level " fills positions 1 to 24, so the level is the one digit at 25.
    if (!TryStrToInt(Substring(25, 25, line), value) || value < 1 || value > 9)
        return false;
    level = value;
    return true;
}

std::vector<int> StartSequence(const std::string& line, RandomSource& random)
{
    return PieceDigits(Substring(27, 10000, line), random);
}

std::vector<int> PieceDigits(const std::string& digits, RandomSource& random)
{
    std::vector<int> sequence;
    sequence.reserve(digits.size());
    for (char c : digits)
        sequence.push_back(c >= '0' && c <= '6' ? c - '0' : random.next(7));
    return sequence;
}

std::vector<int> NewSequence(RandomSource& random)
{
    std::vector<int> sequence(SequenceLength);
    for (int& type : sequence)
        type = random.next(7);
    return sequence;
}

bool Height(const std::string& line, int32_t& rows)
{
    int32_t value = 0;
    if (!TryStrToInt(Substring(8, 15, line), value))
        return false;
    // A height out of range is clamped rather than refused: 25 becomes WellEngine::Rows and -3
    // becomes 0.
    rows = std::clamp(value, 0, WellEngine::Rows);
    return true;
}

bool LinesCount(const std::string& line, int32_t& n)
{
    // Only the one character after "LINES " is read, so a count is a single digit.
    return TryStrToInt(Substring(7, 7, line), n);
}

bool FieldStones(const std::string& line, std::vector<std::pair<int, int>>& cells)
{
    const std::string list = Substring(14, 1000, line);
    // A last field without a partner is ignored, whatever it holds.
    const int32_t pairs = (FindInString(';', list) + 1) / 2;
    cells.clear();
    for (int32_t i = 0; i < pairs; ++i) {
        int32_t column = 0, row = 0;
        if (!TryStrToInt(Split(';', 2 * i, list), column) || !TryStrToInt(Split(';', 2 * i + 1, list), row))
            return false;
        // One pair out of range drops the whole line. Rows down to LowestReportedRow are kept for
        // cells lifted above the top.
        if (column < 0 || column >= WellEngine::Columns || row < LowestReportedRow || row >= WellEngine::Rows)
            return false;
        cells.emplace_back(column, row);
    }
    return !cells.empty();
}

bool FieldLineKill(const std::string& line, std::vector<int>& rows)
{
    std::vector<int32_t> numbers;
    if (!Numbers(Substring(16, 30, line), numbers))
        return false;
    rows.clear();
    for (int32_t row : numbers) {
        if (row < 0 || row >= WellEngine::Rows)
            return false;
        rows.push_back(row);
    }
    return true;
}

bool FieldLine(const std::string& line, int& hole)
{
    int32_t value = 0;
    if (!TryStrToInt(Substring(12, 12, line), value) || value < 0 || value >= WellEngine::Columns)
        return false;
    hole = value;
    return true;
}

} // namespace match
