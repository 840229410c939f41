#include "core/Migration.h"

#include "common/game/Config.h"
#include "common/install/FolderInside.h"
#include "common/install/InstallRecovery.h"
#include "common/names/ProgramNames.h"
#include "common/files/RecordFile.h"
#include "common/files/SettingsFile.h"
#include "common/text/TextRoutines.h"
#include "highscore/HighscoreFile.h"
#include "platform/core/Registry.h"
#include "tolvex/Tolvex.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file the migration converts: a link counts only when what it points to
// is there (a dangling one would only fail to open).
bool FileToConvert(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// Older versions allowed "|" in names; it separates the fields of the upload
// line, so it becomes "-". Kodieren leaves "|" and "-" where they are, so the
// record stays scrambled under the same key.
void ReplaceBarsInNames(const std::string& path)
{
    if (!FileToConvert(path))
        return;
    std::vector<std::string> records = ReadRecords(path);
    // A file with a key record is read with its own key and its key record
    // is left alone; an old file without one was written with TableKey.
    int32_t key = config().TableKey;
    size_t first = 0;
    int32_t ownKey = 0;
    if (!records.empty() && TryKeyFromRecord(records[0], ownKey)) {
        key = ownKey;
        first = 1;
    }
    bool changed = false;
    for (size_t r = first; r < records.size(); ++r) {
        const std::string text = Kodieren(records[r], key);
        if (FindInString('|', text) > 0) {
            records[r] = Kodieren(ReplaceChar('|', "-", text), key);
            changed = true;
        }
    }
    if (changed)
        WriteRecords(path, records);
}

// Five records: music, sounds, automatic upload, chat, language. Six or seven:
// music, sounds, row-clear sounds, automatic upload, chat, language. Fewer
// than five are no settings to convert: the start replaces them with the
// default file.
void WidenSettings(const std::string& userDataFolder)
{
    const std::string path = SettingsPath(userDataFolder);
    if (!FileToConvert(path))
        return;
    const std::vector<std::string> old = ReadRecords(path);
    if (old.size() == 5)
        WriteSettings(userDataFolder, {old[0], old[1], FlagText(FlagOn(old[1])), old[2], old[3], "0", "0", old[4]});
    else if (old.size() == 6 || old.size() == 7)
        WriteSettings(userDataFolder, {old[0], old[1], old[2], old[3], old[4], "0", "0", old[5]});
}

// Only a file of exactly the old size gets the key record; any other size is
// neither old nor new, and a key record would make it look valid.
void AddKeyRecord(const std::string& path, int entryCount)
{
    if (!FileToConvert(path))
        return;
    std::vector<std::string> records = ReadRecords(path);
    if (records.size() != size_t(2 * entryCount))
        return;
    records.insert(records.begin(), KeyRecord(config().TableKey));
    WriteRecords(path, records);
}

void RemoveFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        fs::remove(path, ec);
}

} // namespace

void CleanUpdateFolder(const std::string& programFolder)
{
    // An update cut short during its installation is finished or undone
    // first; one that runs now is left alone.
    RecoverInstallation(programFolder);

    // Only the folder itself: a link named "Update" is left alone, and so is
    // what it points to. Names are deleted relative to the opened folder, so
    // a swap of the folder for a link meanwhile reaches nothing else.
    const std::string update = programFolder + "Update";
    OpenFolder opened;
    if (OpenFolderInside(programFolder, "Update", opened) == Reach::Opened) {
        const int folder = opened.fd();
        if (DIR* entries = fdopendir(dup(folder))) {
            std::vector<std::string> names;
            while (dirent* entry = readdir(entries))
                names.emplace_back(entry->d_name);
            closedir(entries);
            for (const std::string& name : names) {
                struct stat info {};
                if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
                    unlinkat(folder, name.c_str(), 0);
            }
        }
        // Fails while a sub-folder or a file in use is left (then the folder
        // stays), and on a link.
        rmdir(update.c_str());
    }
    RemoveFile(programFolder + kNerovastProgram);
}

void MigrateOldData(const std::string& userDataFolder)
{
    const std::string aTyp = ATypPath(userDataFolder);
    const std::string bTyp = BTypPath(userDataFolder);
    ReplaceBarsInNames(aTyp);
    ReplaceBarsInNames(bTyp);
    WidenSettings(userDataFolder);
    AddKeyRecord(aTyp, kATypEntries);
    AddKeyRecord(bTyp, kBTypEntries);
    platform::registry().deleteKey("Software/Ostrivel Stomra");
    platform::registry().deleteKey("Software/Morvino Stomra");
}
