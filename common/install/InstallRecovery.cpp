#include "common/install/InstallRecovery.h"

#include "common/install/FolderInside.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// Anything at the name, a link included; an error other than "not there"
// counts as there.
bool present(int folder, const std::string& name)
{
    struct stat info {};
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

std::optional<FileIdentity> identityOf(int folder, const std::string& name)
{
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

bool removed(int folder, const std::string& name)
{
    return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

void step(const InstallStepHook& afterStep, const char* what)
{
    if (afterStep)
        afterStep(what);
}

// The folders of the record's files, reached from the program folder without
// following a link. A file's staged and kept names lie beside it, and files
// of one folder follow each other in a record, so the last folder stays
// open; one that was changed is synced when the work leaves it. A folder
// found missing is not looked for again: the recovery creates none, and
// what appears meanwhile is not the installation's.
class FileFolders {
public:
    explicit FileFolders(const std::string& programFolder)
    {
        programReach_ = OpenFolderInside(programFolder, "", program_);
    }

    // Opens the folder of a file of the record (a path relative to the
    // program folder); fd() is it while this gives Opened.
    Reach Enter(const std::string& file)
    {
        std::string parent = FolderOfPath(file);
        if (entered_ && parent == parent_)
            return reach_;
        Leave();
        if (missing_.contains(parent))
            return Reach::Missing;
        entered_ = true;
        parent_ = std::move(parent);
        reach_ = programReach_ == Reach::Opened ? OpenFolderInside(program_, parent_, folder_) : programReach_;
        if (reach_ == Reach::Missing)
            missing_.insert(parent_);
        return reach_;
    }

    int fd() const { return folder_.fd(); }
    void Changed() { changed_ = true; }

    // Removes a folder of the program folder when it is empty.
    bool RemoveFolder(const std::string& name)
    {
        return programReach_ == Reach::Opened && !missing_.contains(name) &&
               unlinkat(program_.fd(), name.c_str(), AT_REMOVEDIR) == 0;
    }

    // Syncs the folder left open, if changed, and the program folder.
    void Sync()
    {
        Leave();
        if (programReach_ == Reach::Opened)
            fsync(program_.fd());
    }

private:
    void Leave()
    {
        if (changed_ && reach_ == Reach::Opened)
            fsync(folder_.fd());
        folder_ = OpenFolder();
        entered_ = false;
        changed_ = false;
    }

    OpenFolder program_;
    Reach programReach_ = Reach::Failed;
    OpenFolder folder_;
    std::string parent_;
    Reach reach_ = Reach::Failed;
    bool entered_ = false;
    bool changed_ = false;
    std::unordered_set<std::string> missing_;
};

// Whether the way to a file of the record passes a link.
bool LeavesTheFolder(FileFolders& folders, const InstallRecord& record)
{
    for (const JournalFile& file : record.files)
        if (folders.Enter(file.target) == Reach::Leaves)
            return true;
    return false;
}

bool everyFilePlaced(FileFolders& folders, const InstallRecord& record)
{
    for (const JournalFile& file : record.files) {
        const Reach reach = folders.Enter(file.target);
        // A folder that is not there holds no staged file; one that cannot be
        // looked into may.
        if (reach == Reach::Missing)
            continue;
        if (reach != Reach::Opened || present(folders.fd(), NameOfPath(file.staged)))
            return false;
    }
    return true;
}

std::vector<std::string> undo(FileFolders& folders, const InstallRecord& record, const InstallStepHook& afterStep)
{
    std::vector<std::string> left;
    for (size_t i = record.files.size(); i-- > 0;) {
        const JournalFile& file = record.files[i];
        const Reach reach = folders.Enter(file.target);
        if (reach == Reach::Missing)
            continue; // nothing of it is there
        if (reach != Reach::Opened) {
            left.push_back(file.target);
            continue;
        }
        const int at = folders.fd();
        const std::string target = NameOfPath(file.target);
        const std::string staged = NameOfPath(file.staged);
        const std::string kept = NameOfPath(file.kept);
        // What this installation put at the target, once the renames began.
        const bool renamesBegan = record.placing.has_value();
        const FileIdentity placed = renamesBegan ? (*record.placing)[i] : FileIdentity{};
        auto isPlaced = [&](const std::optional<FileIdentity>& id) { return renamesBegan && id && *id == placed; };
        bool settled = true;
        if (present(at, staged)) {
            settled = removed(at, staged);
            folders.Changed();
            step(afterStep, "staged file removed");
        }
        if (present(at, kept)) {
            const std::optional<FileIdentity> now = identityOf(at, target);
            if (!now || isPlaced(now)) {
                // The new file, or nothing, is at the target: the old one goes back.
                settled = renameat(at, kept.c_str(), at, target.c_str()) == 0 && settled;
                folders.Changed();
                step(afterStep, "old file put back");
            } else {
                // The target still is the old file (the kept name is a second
                // name of it), or something this installation did not put there.
                settled = removed(at, kept) && settled;
                folders.Changed();
                step(afterStep, "kept file removed");
            }
        } else if (file.isNew && isPlaced(identityOf(at, target))) {
            // A file the installation added. One that replaced another is
            // left without its original: nothing could take its place.
            settled = removed(at, target) && settled;
            folders.Changed();
            step(afterStep, "new file removed");
        }
        if (!settled)
            left.push_back(file.target);
    }
    for (auto it = record.folders.rbegin(); it != record.folders.rend(); ++it)
        if (folders.RemoveFolder(*it))
            step(afterStep, "folder removed");
    folders.Sync();
    return left;
}

std::vector<std::string> finish(FileFolders& folders, const InstallRecord& record, const InstallStepHook& afterStep)
{
    std::vector<std::string> left;
    for (const JournalFile& file : record.files) {
        const Reach reach = folders.Enter(file.target);
        if (reach == Reach::Missing)
            continue;
        bool settled = reach == Reach::Opened;
        for (const std::string* own : {&file.kept, &file.staged}) {
            if (settled && present(folders.fd(), NameOfPath(*own))) {
                settled = removed(folders.fd(), NameOfPath(*own));
                folders.Changed();
                step(afterStep, "leftover removed");
            }
        }
        if (!settled)
            left.push_back(file.target);
    }
    folders.Sync();
    return left;
}

} // namespace

bool EveryFilePlaced(const std::string& programFolder, const InstallRecord& record)
{
    FileFolders folders(programFolder);
    return everyFilePlaced(folders, record);
}

std::vector<std::string> UndoInstallation(const std::string& programFolder, const InstallRecord& record,
                                          const InstallStepHook& afterStep)
{
    FileFolders folders(programFolder);
    return undo(folders, record, afterStep);
}

std::vector<std::string> FinishInstallation(const std::string& programFolder, const InstallRecord& record,
                                            const InstallStepHook& afterStep)
{
    FileFolders folders(programFolder);
    return finish(folders, record, afterStep);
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
    FileFolders folders(programFolder);
    if (LeavesTheFolder(folders, *record))
        return {Recovery::Refused, {}};

    bool finished = false;
    std::vector<std::string> left;
    if (record->placing && !record->undo && everyFilePlaced(folders, *record)) {
        finished = true;
        left = finish(folders, *record, afterStep);
    } else {
        // Once the renames may have begun, the decision is written down
        // first: a recovery cut short then goes on undoing, whatever it
        // finds already undone.
        if (record->placing && !record->undo) {
            if (!journal.Append(kUndoLine))
                return {Recovery::Incomplete, {kInstallJournalName}};
            step(afterStep, "undo decided");
        }
        left = undo(folders, *record, afterStep);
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
