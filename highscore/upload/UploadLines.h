#pragma once
// The lines of a high-score upload, without a window: the "HIGHSCORE " line
// built from the table as the window shows it, and what the game server's
// answers mean. Texts are Windows-1252 bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The shown table at the moment the line is built.
struct UploadTable {
    std::string Kind;                  // "A", or the B-type start height "1" to "5"
    std::array<std::string, 10> Names; // the texts of Spieler1 to Spieler10
    std::array<std::string, 10> Points; // the texts of Punkte1 to Punkte10
};

// The check text before scrambling: the decimal text of the 32-bit sum of
// rows 1 and 10's points, then the number of characters of row 3's name.
// Raises platform::ConvertError when a points text is not a number.
std::string UploadCheckText(const UploadTable& table);

// "HIGHSCORE " kind " " name1;points1;...;name10;points10;check, the check
// scrambled with checkKey. Raises as UploadCheckText.
std::string HighscoreLine(const UploadTable& table, int32_t checkKey);

// What a line of the game server means to an upload, tested in this order.
enum class UploadReply {
    Greeting,     // positions 1 to 18 "Current version is"
    Locked,       // exactly "LOCKED"
    NotConnected, // exactly "NOTCONNECTED": the server cannot reach its tables
    Added,        // positions 1 to 7 "HSADDED": one entry was taken
    News,         // positions 1 to 4 "NEWS"
    End,          // exactly "END"
    Other,        // ignored
};
UploadReply ClassifyUploadReply(const std::string& line);

// The result line of one "HSADDED" line: in the language text, "\xA7" takes
// field 1 of the line (split at ";", from 0), "$" field 2 and "%" field 3;
// a missing field gives the empty text.
std::string UploadAddedText(const std::string& langText, const std::string& line);

// Characters 6 to 10000 of a "NEWS" line.
std::string UploadNewsText(const std::string& line);

// A result of one upload keeps at most this many "HSADDED" lines: one for
// each row that was sent.
constexpr size_t kMaxUploadResults = 10;

// The box after "END" when entries were taken: each result followed by CR,
// then CR and the closing text.
std::string UploadAddedMessage(const std::vector<std::string>& results, const std::string& uploadMsg);
// The box after "END" when none was.
std::string UploadNobodyMessage(const std::string& nobody1, const std::string& nobody2,
                                const std::string& nobody3, const std::string& uploadMsg);
