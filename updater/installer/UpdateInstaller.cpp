/*
 * Installs checked downloads under a journal so that a later start can finish or undo an
 * installation cut short. Install takes the journal lock, refuses while a whole earlier record
 * remains, plans every name and writes the record. It then creates folders, stages each file under
 * a token-named path, keeps each old file under a second name, notes the placing and renames the
 * staged files into place. A failure is undone through UndoInstallation and success completes
 * through FinishInstallation. record_ holds the plan and staged_ the staged files' identities for
 * these steps, and step reports each durable point to AfterStep.
 */
#include "updater/installer/UpdateInstaller.h"

#include "common/install/FolderInside.h"
#include "common/names/ProgramNames.h"
#include "updater/release/ReleaseSignature.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string lastError()
{
    return std::strerror(errno);
}

bool isProgram(const std::string& mapped)
{
    for (const char* name : {kGameProgram, kUpdaterProgram, kCallomirProgram, kNerovastProgram, kNewUpdaterProgram})
        if (mapped == name)
            return true;
    return false;
}

// lstat is used, so a dangling link still counts as present.
bool present(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Sixteen hexadecimal digits that make this installation's file names its own.
std::string freshToken()
{
    unsigned char bytes[8] = {};
    // If getrandom fails or returns fewer bytes, time and process id are mixed in instead. The
    // eight bytes are then written as lower-case hex, two digits each.
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        const uint64_t fallback = uint64_t(time(nullptr)) * 1000003u ^ uint64_t(getpid());
        std::memcpy(bytes, &fallback, sizeof bytes);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies the whole file from source to fd and returns the SHA-256 of what was written.
std::string copyInto(int fd, const std::string& source, const std::string& mapped)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw InstallError("Cannot read the download of '" + mapped + "': " + lastError());
    release::Sha256 digest;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::string why = lastError();
            close(in);
            throw InstallError("Cannot read the download of '" + mapped + "': " + why);
        }
        if (got == 0)
            break;
        digest.update(buffer.data(), size_t(got));
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(fd, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                std::string why = lastError();
                close(in);
                throw InstallError("Cannot write '" + mapped + "': " + why);
            }
            done += put;
        }
    }
    close(in);
    return digest.hexDigest();
}

} // namespace

void UpdateInstaller::Install(const std::vector<InstallItem>& items)
{
    // With no items there is no lock and no record.
    if (items.empty())
        return;
    std::unique_ptr<JournalLock> journal;
    // Only Locked lets the install go on. Busy means another installation holds the lock, and any
    // other result is reported with errno.
    switch (JournalLock::ForInstall(folder_, journal)) {
    case JournalLock::Result::Locked: break;
    case JournalLock::Result::Busy:
        throw InstallError("Another installation is running in the program folder. Nothing was changed.");
    default:
        throw InstallError("Cannot write the installation's record: " + lastError() + ". Nothing was changed.");
    }
    // A record not in order names nothing and gives way; a whole one is kept
    // for the start that can settle it.
    std::string earlier;
    // A failed read also counts as no earlier record, so only a record that parses blocks this
    // install.
    if (journal->Read(earlier) && !earlier.empty() && ParseRecord(earlier))
        throw InstallError("An earlier installation was cut short and is not yet finished or undone. "
                           "Nothing was changed.");

    // plan runs before anything is created, and its failure removes the journal so no record is
    // left behind.
    try {
        plan(items);
    } catch (const InstallError&) {
        journal->Remove();
        throw;
    }
    // The whole plan is on disk before the first folder is made, so a later start knows every name
    // involved.
    if (!journal->Replace(FormatRecord(record_))) {
        std::string why = lastError();
        journal->Remove();
        throw InstallError("Cannot write the installation's record: " + why + ". Nothing was changed.");
    }
    step("record written");

    // Becomes true only after the placing line is written. Only then does a failure append the
    // undo line.
    bool placing = false;
    try {
        for (const std::string& folder : record_.folders) {
            if (mkdir((folder_ + folder).c_str(), 0755) != 0)
                throw InstallError("Cannot create the folder '" + folder + "': " + lastError() + ".");
            step("folder created");
        }
        for (size_t i = 0; i < items.size(); ++i)
            stage(i, items[i]);
        // Every file is staged before any old file is kept, and all are kept before any is placed,
        // so a failed copy or check leaves every target as it was.
        for (size_t i = 0; i < items.size(); ++i)
            keep(i);
        // Syncing makes the staged and kept names durable before the record says placing has
        // begun.
        syncFolders();
        step("folders synced");
        if (!journal->Append(PlacingLine(staged_)))
            throw InstallError("Cannot write the installation's record: " + lastError() + ".");
        placing = true;
        // The placing line carries staged_, the device and inode of each staged file in item
        // order.
        record_.placing = staged_;
        step("placing noted");
        for (size_t i = 0; i < items.size(); ++i) {
            if (BeforeRename)
                BeforeRename(i);
            place(i);
        }
        syncFolders();
        step("folders synced");
    } catch (const InstallError& e) {
        // If the undo line cannot be appended, the undo still runs here and record_.undo stays
        // false.
        if (placing && journal->Append(kUndoLine)) {
            record_.undo = true;
            step("undo decided");
        }
        // Names that could not be restored keep the record on disk for a later start.
        std::vector<std::string> left = UndoInstallation(folder_, record_, AfterStep);
        if (!left.empty())
            throw InstallError(std::string(e.what()) + " These files could not be put back: " + QuotedNames(left));
        journal->Remove();
        step("record removed");
        throw InstallError(std::string(e.what()) + " Nothing was changed.");
    }
    // Kept files that cannot go now are removed by the next start, by the record.
    if (FinishInstallation(folder_, record_, AfterStep).empty() && journal->Remove())
        step("record removed");
}

void UpdateInstaller::plan(const std::vector<InstallItem>& items)
{
    // One token per installation and the item index name each file's staged and kept paths beside
    // its target. With token t and index 2, "Sounds/a.wav" gets "Sounds/" + kStagedPrefix + "t-2"
    // and the matching kept name. The last field records whether the target was absent at planning
    // time.
    const std::string token = freshToken();
    record_ = {};
    staged_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& mapped = items[i].mapped;
        const std::string folder = FolderOfPath(mapped);
        const std::string beside = folder.empty() ? std::string() : folder + "/";
        const std::string suffix = token + "-" + std::to_string(i);
        record_.files.push_back(
            {mapped, beside + kStagedPrefix + suffix, beside + kKeptPrefix + suffix, !present(folder_ + mapped)});
        // Only a missing first folder level is recorded, once each. Install creates them in this
        // order.
        if (size_t slash = mapped.find('/'); slash != std::string::npos) {
            const std::string first = mapped.substr(0, slash);
            if (!present(folder_ + first) &&
                std::find(record_.folders.begin(), record_.folders.end(), first) == record_.folders.end())
                record_.folders.push_back(first);
        }
    }
    // A record the next start would refuse could not undo this installation.
    if (!ParseRecord(FormatRecord(record_)))
        throw InstallError("The update's file names cannot be installed safely. Nothing was changed.");
    // Nor could it undo one whose files are reached through a link.
    for (const JournalFile& file : record_.files) {
        const std::string folder = FolderOfPath(file.target);
        OpenFolder beside;
        // Reach::Leaves makes the install refuse a target folder whose path runs through a link.
        if (OpenFolderInside(folder_, folder, beside) == Reach::Leaves)
            throw InstallError("The folder '" + folder + "' is reached through a link. Nothing was changed.");
    }
}

void UpdateInstaller::stage(size_t index, const InstallItem& item)
{
    const JournalFile& file = record_.files[index];
    const std::string target = folder_ + file.target;
    if (!isFolder(folder_ + FolderOfPath(file.target)))
        throw InstallError("The folder '" + FolderOfPath(file.target) + "' does not exist.");

    mode_t mode = isProgram(file.target) ? 0755 : 0644;
    struct stat old {};
    if (lstat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            throw InstallError("'" + file.target + "' is a folder.");
        struct stat followed {};
        if (stat(target.c_str(), &followed) == 0)
            mode = followed.st_mode & 07777;
    }

    const std::string staged = folder_ + file.staged;
    // O_EXCL and O_NOFOLLOW refuse an existing file or a link at the planned path. Mode 0600 holds
    // until fchmod sets the final bits.
    int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw InstallError("Cannot write beside '" + file.target + "': " + lastError() + ".");
    try {
        std::string written = copyInto(fd, item.stored, file.target);
        if (written != item.sha256)
            throw InstallError("'" + file.target + "' changed after it was checked.");
        struct stat made {};
        if (fchmod(fd, mode) != 0 || fsync(fd) != 0 || fstat(fd, &made) != 0)
            throw InstallError("Cannot write '" + file.target + "': " + lastError() + ".");
        // The identity of the staged file is taken from the open descriptor, after the sync, for
        // the placing line.
        staged_.push_back({uint64_t(made.st_dev), uint64_t(made.st_ino)});
    } catch (...) {
        // On failure the staged file stays on disk under the name the record already holds.
        close(fd);
        throw;
    }
    if (close(fd) != 0)
        throw InstallError("Cannot write '" + file.target + "': " + lastError() + ".");
    step("file staged");
}

void UpdateInstaller::keep(size_t index)
{
    const JournalFile& file = record_.files[index];
    const std::string target = folder_ + file.target;
    const std::string kept = folder_ + file.kept;
    struct stat old {};
    if (lstat(target.c_str(), &old) != 0)
        return; // a new file: nothing to keep
    if (S_ISDIR(old.st_mode))
        throw InstallError("'" + file.target + "' is a folder.");
    // A second name for the old file: the target never goes missing.
    if (link(target.c_str(), kept.c_str()) != 0) {
        // A file system without hard links: move it aside instead.
        if ((errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) || rename(target.c_str(), kept.c_str()) != 0)
            throw InstallError("Cannot keep a copy of '" + file.target + "': " + lastError() + ".");
    }
    step("old file kept");
}

void UpdateInstaller::place(size_t index)
{
    const JournalFile& file = record_.files[index];
    const std::string target = folder_ + file.target;
    struct stat now {};
    // A folder is checked for again right before the rename, since the target may have changed
    // after it was kept.
    if (lstat(target.c_str(), &now) == 0 && S_ISDIR(now.st_mode))
        throw InstallError("'" + file.target + "' is a folder.");
    if (rename((folder_ + file.staged).c_str(), target.c_str()) != 0)
        throw InstallError("Cannot put '" + file.target + "' in place: " + lastError() + ".");
    step("file placed");
}

void UpdateInstaller::syncFolders() const
{
    // The program folder and each target's folder, each synced once because of the set.
    std::set<std::string> folders = {folder_};
    for (const JournalFile& file : record_.files)
        folders.insert(folder_ + FolderOfPath(file.target));
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

void UpdateInstaller::step(const char* what) const
{
    // AfterStep is optional. Without it, step does nothing.
    if (AfterStep)
        AfterStep(what);
}
