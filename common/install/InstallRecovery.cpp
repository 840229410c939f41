#include "common/install/InstallRecovery.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Anything at the path, a link included; an error other than "not there"
// counts as there.
bool present(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

bool removed(const std::string& path)
{
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

void step(const InstallStepHook& afterStep, const char* what)
{
    if (afterStep)
        afterStep(what);
}

std::string parentOf(const std::string& programFolder, const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    return programFolder + (slash == std::string::npos ? std::string() : relative.substr(0, slash));
}

void syncFolders(const std::string& programFolder, const InstallRecord& record)
{
    std::set<std::string> folders = {programFolder};
    for (const JournalFile& file : record.files)
        folders.insert(parentOf(programFolder, file.target));
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

} // namespace

bool EveryFilePlaced(const std::string& programFolder, const InstallRecord& record)
{
    for (const JournalFile& file : record.files)
        if (present(programFolder + file.staged))
            return false;
    return true;
}

std::vector<std::string> UndoInstallation(const std::string& programFolder, const InstallRecord& record,
                                          const InstallStepHook& afterStep)
{
    std::vector<std::string> left;
    for (size_t i = record.files.size(); i-- > 0;) {
        const JournalFile& file = record.files[i];
        const std::string target = programFolder + file.target;
        const std::string staged = programFolder + file.staged;
        const std::string kept = programFolder + file.kept;
        // What this installation put at the target, once the renames began.
        const bool renamesBegan = record.placing.has_value();
        const FileIdentity placed = renamesBegan ? (*record.placing)[i] : FileIdentity{};
        auto isPlaced = [&](const std::optional<FileIdentity>& id) { return renamesBegan && id && *id == placed; };
        bool settled = true;
        if (present(staged)) {
            settled = removed(staged);
            step(afterStep, "staged file removed");
        }
        if (present(kept)) {
            const std::optional<FileIdentity> now = identityOf(target);
            if (!now || isPlaced(now)) {
                // The new file, or nothing, is at the target: the old one goes back.
                settled = rename(kept.c_str(), target.c_str()) == 0 && settled;
                step(afterStep, "old file put back");
            } else {
                // The target still is the old file (the kept name is a second
                // name of it), or something this installation did not put there.
                settled = removed(kept) && settled;
                step(afterStep, "kept file removed");
            }
        } else if (isPlaced(identityOf(target))) {
            // A file the installation added.
            settled = removed(target) && settled;
            step(afterStep, "new file removed");
        }
        if (!settled)
            left.push_back(file.target);
    }
    for (auto it = record.folders.rbegin(); it != record.folders.rend(); ++it)
        if (rmdir((programFolder + *it).c_str()) == 0)
            step(afterStep, "folder removed");
    syncFolders(programFolder, record);
    return left;
}

std::vector<std::string> FinishInstallation(const std::string& programFolder, const InstallRecord& record,
                                            const InstallStepHook& afterStep)
{
    std::vector<std::string> left;
    for (const JournalFile& file : record.files) {
        bool settled = true;
        for (const std::string* own : {&file.kept, &file.staged}) {
            if (present(programFolder + *own)) {
                settled = removed(programFolder + *own) && settled;
                step(afterStep, "leftover removed");
            }
        }
        if (!settled)
            left.push_back(file.target);
    }
    syncFolders(programFolder, record);
    return left;
}

RecoveryResult SettleInstallation(JournalLock& journal, const std::string& programFolder,
                                  const InstallStepHook& afterStep)
{
    std::string bytes;
    if (!journal.Read(bytes))
        return {Recovery::Refused, {}};
    // Created and locked, but cut short before its record was written: nothing was made yet.
    if (bytes.empty()) {
        if (!journal.Remove())
            return {Recovery::Incomplete, {kInstallJournalName}};
        return {Recovery::Nothing, {}};
    }
    std::optional<InstallRecord> record = ParseRecord(bytes);
    if (!record)
        return {Recovery::Refused, {}};

    bool finished = false;
    std::vector<std::string> left;
    if (record->placing && !record->undo && EveryFilePlaced(programFolder, *record)) {
        finished = true;
        left = FinishInstallation(programFolder, *record, afterStep);
    } else {
        // Once the renames may have begun, the decision is written down
        // first: a recovery cut short then goes on undoing, whatever it
        // finds already undone.
        if (record->placing && !record->undo) {
            if (!journal.Append(kUndoLine))
                return {Recovery::Incomplete, {kInstallJournalName}};
            step(afterStep, "undo decided");
        }
        left = UndoInstallation(programFolder, *record, afterStep);
    }
    if (!left.empty())
        return {Recovery::Incomplete, left};
    if (!journal.Remove())
        return {Recovery::Incomplete, {kInstallJournalName}};
    step(afterStep, "record removed");
    return {finished ? Recovery::Finished : Recovery::RolledBack, {}};
}

RecoveryResult RecoverInstallation(const std::string& programFolder, const InstallStepHook& afterStep)
{
    std::unique_ptr<JournalLock> journal;
    switch (JournalLock::ForRecovery(programFolder, journal)) {
    case JournalLock::Result::Missing: return {Recovery::Nothing, {}};
    case JournalLock::Result::Busy: return {Recovery::Busy, {}};
    case JournalLock::Result::Failed: return {Recovery::Refused, {}};
    case JournalLock::Result::Locked: break;
    }
    return SettleInstallation(*journal, programFolder, afterStep);
}

std::string QuotedNames(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "'" : ", '") + name + "'";
    return list;
}
