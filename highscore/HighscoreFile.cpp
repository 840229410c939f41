/*
 * Reads, writes and resets the A-type and B-type score tables. Each table is a record file: record
 * 0 holds the key, and each entry then takes two records, its name and its points, both passed
 * through Kodieren with that key. HighscoreFileReader reads every record when it is built and
 * decodes entries on request. The writer takes its key from the configuration, not from the file
 * it replaces.
 */
#include "highscore/HighscoreFile.h"

#include "common/game/Config.h"
#include "common/files/Folders.h"
#include "common/files/RecordFile.h"
#include "common/game/Session.h"
#include "common/files/StrictInt.h"
#include "platform/core/Errors.h"
#include "tolvex/Tolvex.h"

#include <filesystem>

std::string ATypPath(const std::string& userDataFolder)
{
    return userDataFolder + "ATyp.dat";
}

std::string BTypPath(const std::string& userDataFolder)
{
    return userDataFolder + "BTyp.dat";
}

std::string KeyRecord(int32_t key)
{
    return md5(std::to_string(key));
}

bool TryKeyFromRecord(const std::string& record, int32_t& key)
{
    return TryStrToInt(md5Decrypt(record), key);
}

int32_t KeyFromRecord(const std::string& record)
{
    int32_t key = 0;
    if (!TryKeyFromRecord(record, key))
        throw platform::ConvertError("The key record names no known key");
    return key;
}

HighscoreFileReader::HighscoreFileReader(const std::string& path)
    : path_(path), records_(ReadRecords(path))
{
    // An empty file yields no key, so it counts as an input/output error rather than a conversion
    // error.
    if (records_.empty())
        throw platform::IoError("File '" + path_ + "' holds no key record");
    try {
        key_ = KeyFromRecord(records_[0]);
    } catch (const platform::ConvertError& e) {
        // The conversion error is thrown again with the file's path in front of its message.
        throw platform::ConvertError("File '" + path_ + "': " + e.what());
    }
}

HighscoreEntry HighscoreFileReader::Entry(int n) const
{
    // Entry n takes records 2n - 1 (name) and 2n (points). Entry 3 needs records 5 and 6, so seven
    // records in all when the key is counted.
    const size_t pointsRecord = size_t(2 * n);
    if (n < 1 || pointsRecord >= records_.size())
        throw platform::IoError("File '" + path_ + "' holds " + std::to_string(records_.size())
                                + " records; entry " + std::to_string(n) + " needs "
                                + std::to_string(pointsRecord + 1));
    HighscoreEntry entry;
    entry.Name = Kodieren(records_[pointsRecord - 1], key_);
    try {
        entry.Points = StrToInt(Kodieren(records_[pointsRecord], key_));
    } catch (const platform::ConvertError& e) {
        throw platform::ConvertError("File '" + path_ + "': " + e.what());
    }
    return entry;
}

std::vector<HighscoreEntry> ReadHighscoreFile(const std::string& path, int entryCount)
{
    // A bad entry throws out of the loop, so a partial table is never returned.
    HighscoreFileReader reader(path);
    std::vector<HighscoreEntry> entries;
    for (int n = 1; n <= entryCount; ++n)
        entries.push_back(reader.Entry(n));
    return entries;
}

void WriteHighscoreFile(const std::string& path, const std::vector<HighscoreEntry>& entries)
{
    // Every write stores the configured key, replacing whatever key the file held before.
    const int32_t key = config().TableKey;
    std::vector<std::string> records;
    records.reserve(1 + 2 * entries.size());
    records.push_back(KeyRecord(key));
    for (const HighscoreEntry& entry : entries) {
        records.push_back(Kodieren(entry.Name, key));
        records.push_back(Kodieren(std::to_string(entry.Points), key));
    }
    WriteRecords(path, records);
}

std::string DefaultEntryName()
{
    return "<" + LangText("HSNone") + ">";
}

bool CreateDefaultHighscoreFile(const std::string& path, int entryCount, const std::string& defaultName)
{
    // Anything at the path (a damaged file, a folder) stays for the reader to report.
    if (PathExists(path))
        return false;
    WriteHighscoreFile(path, std::vector<HighscoreEntry>(size_t(entryCount), {defaultName, 0}));
    return true;
}

void ResetHighscoreFile(const std::string& path, int entryCount, const std::string& defaultName)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec)
        throw platform::IoError("Cannot delete file '" + path + "': " + ec.message());
    // std::filesystem::remove reports no error for a missing path, so a reset also works when no
    // file exists. The path is then free, and the default table is written.
    CreateDefaultHighscoreFile(path, entryCount, defaultName);
}
