/*
 * Maps the numbered settings onto a record file, where record number n is index n-1 of what
 * RecordFile reads. ReadSettings and OpenSettings differ only in when a short file fails: at once,
 * or at the first missing record asked for. WriteSettings stores a fixed array of eight, and
 * EnsureDefaultSettings writes the defaults when the file is absent or too short.
 */
#include "common/files/SettingsFile.h"

#include "common/files/RecordFile.h"
#include "platform/core/Errors.h"

#include <filesystem>

std::string SettingsPath(const std::string& userDataFolder)
{
    return userDataFolder + "Settings.dat";
}

bool FlagOn(const std::string& record)
{
    return record == "1";
}

std::string FlagText(bool on)
{
    return on ? "1" : "0";
}

const std::string& SettingsReading::Text(SettingsRecord r) const
{
    const size_t n = size_t(r);
    // Record numbers run from 1, so Language (8) is records_[7]; asking for record 6 of a
    // five-record file raises IoError with both counts.
    if (n < 1 || n > records_.size())
        throw platform::IoError("File '" + path_ + "' holds " + std::to_string(records_.size())
                                + " records where " + std::to_string(n) + " are needed");
    return records_[n - 1];
}

SettingsReading ReadSettings(const std::string& userDataFolder, SettingsRecord last)
{
    const std::string path = SettingsPath(userDataFolder);
    return SettingsReading(path, ReadFirstRecords(path, size_t(last)));
}

SettingsReading OpenSettings(const std::string& userDataFolder, SettingsRecord last)
{
    const std::string path = SettingsPath(userDataFolder);
    return SettingsReading(path, ReadRecordsUpTo(path, size_t(last)));
}

void WriteSettings(const std::string& userDataFolder, const SettingsRecords& records)
{
    WriteRecords(SettingsPath(userDataFolder), std::vector<std::string>(records.begin(), records.end()));
}

SettingsRecords DefaultSettings()
{
    return {"1", "1", "1", "0", "1", "0", "0", "English"};
}

void EnsureDefaultSettings(const std::string& userDataFolder)
{
    const std::string path = SettingsPath(userDataFolder);
    // A failed existence check counts as no file, and the defaults are written.
    std::error_code ec;
    // The migration can widen five to seven records; fewer can't be read as settings.
    if (!std::filesystem::exists(path, ec) || ReadRecords(path).size() < 5)
        WriteSettings(userDataFolder, DefaultSettings());
}
