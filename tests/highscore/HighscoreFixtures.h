#pragma once
// Building high-score files for tests, under any key.
#include "common/game/Config.h"
#include "common/files/RecordFile.h"
#include "highscore/HighscoreFile.h"
#include "tests/support/TestFiles.h"
#include "tolvex/Tolvex.h"

#include <ostream>
#include <string>
#include <vector>

// The records of a file's entries, scrambled with key, without a key record
// (the form of files of older versions).
inline std::vector<std::string> scrambledEntries(int32_t key, const std::vector<HighscoreEntry>& entries)
{
    std::vector<std::string> records;
    for (const HighscoreEntry& entry : entries) {
        records.push_back(Kodieren(entry.Name, key));
        records.push_back(Kodieren(std::to_string(entry.Points), key));
    }
    return records;
}

// A whole file's records: key record, then the entries.
inline std::vector<std::string> highscoreRecords(int32_t key, const std::vector<HighscoreEntry>& entries)
{
    std::vector<std::string> records = scrambledEntries(key, entries);
    records.insert(records.begin(), KeyRecord(key));
    return records;
}

// count entries named prefix + 1, prefix + 2, ... with points 10 * count,
// 10 * (count - 1), ... 10.
inline std::vector<HighscoreEntry> numberedEntries(int count, const std::string& prefix = "Player")
{
    std::vector<HighscoreEntry> entries;
    for (int n = 1; n <= count; ++n)
        entries.push_back({prefix + std::to_string(n), 10 * (count - n + 1)});
    return entries;
}

inline std::ostream& operator<<(std::ostream& out, const HighscoreEntry& entry)
{
    return out << "{" << entry.Name << ", " << entry.Points << "}";
}
