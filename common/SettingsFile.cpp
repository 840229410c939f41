/*
 * Reads and writes the user's settings as a records file in the user data folder. Flags are stored
 * as the text "1" or "0". The defaults are written when the file is missing or holds too few
 * records.
 */
#include "common/SettingsFile.h"

#include "common/RecordFile.h"

#include <filesystem>

std::string SettingsPath(const std::string& userDataFolder)
{
    return userDataFolder + "Settings.dat";
}

bool FlagOn(const std::string& record)
{
    // Only exactly "1" is on; "0", an empty record or any other text is off.
    return record == "1";
}

std::string FlagText(bool on)
{
    return on ? "1" : "0";
}

SettingsReading ReadSettings(const std::string& userDataFolder, SettingsRecord last)
{
    return SettingsReading(ReadFirstRecords(SettingsPath(userDataFolder), size_t(last)));
}

void WriteSettings(const std::string& userDataFolder, const SettingsRecords& records)
{
    WriteRecords(SettingsPath(userDataFolder), std::vector<std::string>(records.begin(), records.end()));
}

SettingsRecords DefaultSettings()
{
    // Eight records: seven flags in record order, then the language name.
    return {"1", "1", "1", "0", "1", "0", "0", "English"};
}

void EnsureDefaultSettings(const std::string& userDataFolder)
{
    const std::string path = SettingsPath(userDataFolder);
    // The error code keeps exists from throwing. An error reads as a missing file, so the defaults
    // are written.
    std::error_code ec;
    // The migration can widen five to seven records; fewer can't be read as settings.
    if (!std::filesystem::exists(path, ec) || ReadRecords(path).size() < 5)
        WriteSettings(userDataFolder, DefaultSettings());
}
