#pragma once
// The high-score files "ATyp.dat" (ten entries) and "BTyp.dat" (ten entries
// for each start height 1 to 5, height 1 first) in the user data folder.
// Record files: record 0 holds md5 of the decimal text of the key that
// scrambles the file; then, entry by entry, a name record and a points
// record, each passed through Kodieren with that key. The game writes with
// config().TableKey; a reader takes the key from the file's own record 0, so
// files written under an older key still read.
// Errors: platform::IoError (open, read, write, too few records) and
// platform::ConvertError (a key record or a points record that does not decode).
#include <cstdint>
#include <string>
#include <vector>

constexpr int kATypEntries = 10;
constexpr int kBTypEntries = 50;
constexpr int kHeightEntries = 10; // rows of one B-type start height
constexpr int kStartHeights = 5;

std::string ATypPath(const std::string& userDataFolder);
std::string BTypPath(const std::string& userDataFolder);

struct HighscoreEntry {
    std::string Name;
    int32_t Points = 0;

    bool operator==(const HighscoreEntry&) const = default;
};

// Record 0 for a key: md5 of its decimal text.
std::string KeyRecord(int32_t key);
// The key that record 0 names; false when it names none that md5Decrypt knows.
bool TryKeyFromRecord(const std::string& record, int32_t& key);
// As TryKeyFromRecord; a record that names no key raises ConvertError.
int32_t KeyFromRecord(const std::string& record);

// One file read and its key taken from record 0. Entries are decoded one at
// a time, so a caller can show the rows that come before a damaged one.
class HighscoreFileReader {
public:
    // Reads every record. A missing or unreadable file, or one without
    // record 0, raises IoError; a key record that names no key, ConvertError.
    explicit HighscoreFileReader(const std::string& path);

    int32_t Key() const { return key_; }
    // Entry n, counted from 1. IoError when the file ends before its two
    // records, ConvertError when its points are not a decimal integer.
    HighscoreEntry Entry(int n) const;

private:
    std::string path_;
    std::vector<std::string> records_;
    int32_t key_ = 0;
};

// Entries 1 to entryCount of the file.
std::vector<HighscoreEntry> ReadHighscoreFile(const std::string& path, int entryCount);

// Writes the file anew under config().TableKey: the key record, then every
// entry in order. Atomic: when the write fails the old file stays whole.
void WriteHighscoreFile(const std::string& path, const std::vector<HighscoreEntry>& entries);

// "<" + the HSNone text of the current language + ">".
std::string DefaultEntryName();

// Writes entryCount default entries (defaultName, 0 points), but only when
// nothing exists at path: an existing file, damaged or not, is kept.
// Returns whether it wrote.
bool CreateDefaultHighscoreFile(const std::string& path, int entryCount, const std::string& defaultName);

// Deletes the file without reading it, then writes the default one. A file
// that cannot be deleted raises IoError.
void ResetHighscoreFile(const std::string& path, int entryCount, const std::string& defaultName);
