#pragma once
// "Settings.dat" in the user data folder: a record file of eight records,
// numbered from 1. Records 1-7 are switches ("1" or "0"), record 8 the
// language name. Errors raise platform::IoError.
#include <array>
#include <string>
#include <vector>

enum class SettingsRecord : int {
    PlayMusic = 1,
    PlaySounds = 2,
    PlayLinekillSounds = 3,
    AutoUpload = 4,
    Chat = 5,
    ShowField = 6,
    AllowField = 7,
    Language = 8,
};

constexpr int kSettingsRecordCount = 8;

// The eight records as the file stores them, record 1 first.
using SettingsRecords = std::array<std::string, kSettingsRecordCount>;

std::string SettingsPath(const std::string& userDataFolder);

// A switch is on only when its record is exactly "1".
bool FlagOn(const std::string& record);
// What a writer stores for a switch.
std::string FlagText(bool on);

// Records 1 up to last, as one reader of the file sees them.
class SettingsReading {
public:
    SettingsReading(std::string path, std::vector<std::string> records)
        : path_(std::move(path)), records_(std::move(records)) {}

    // The text of record r. A record the file does not hold raises IoError,
    // as a reader that reaches the end of the file does.
    const std::string& Text(SettingsRecord r) const;
    bool On(SettingsRecord r) const { return FlagOn(Text(r)); }

private:
    std::string path_;
    std::vector<std::string> records_;
};

// Reads records 1 to last. A missing file, or one with fewer records, raises
// IoError. Records beyond last (a ninth one, say) are not read.
SettingsReading ReadSettings(const std::string& userDataFolder, SettingsRecord last);

// For a reader that goes record by record: the file is opened here (a
// missing file raises IoError), and a record up to last that the file does
// not hold raises IoError only when it is asked for.
SettingsReading OpenSettings(const std::string& userDataFolder, SettingsRecord last);

// Writes the file anew with exactly these eight records.
void WriteSettings(const std::string& userDataFolder, const SettingsRecords& records);

// The first settings of a new installation.
SettingsRecords DefaultSettings();

// Writes the default file when there is none or it holds fewer than five
// records. A file of five to seven records is left to the migration, one of
// eight or more is kept as it is.
void EnsureDefaultSettings(const std::string& userDataFolder);
