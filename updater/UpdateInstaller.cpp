/*
 * Installs a set of checked downloads into the program folder as one unit. Install first stages
 * every item: each is copied beside its target under a fresh hidden name, hashed during the copy
 * and compared with the signed digest, then given its mode and synced. place then renames each
 * staged file over its target after giving the old file a backup name. Any InstallError in either
 * phase makes rollBack walk staged_ backwards and undo what was done. staged_ and createdFolders_
 * carry this state between the three methods.
 */
#include "updater/UpdateInstaller.h"

#include "common/ProgramNames.h"
#include "updater/ReleaseSignature.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string lastError()
{
    return std::strerror(errno);
}

// An exact match on the mapped name, so a file of the same name in a subfolder does not count as a
// program.
bool isProgram(const std::string& mapped)
{
    for (const char* name : {kGameProgram, kUpdaterProgram, kCallomirProgram, kNerovastProgram, kNewUpdaterProgram})
        if (mapped == name)
            return true;
    return false;
}

// Everything before the last '/': "/opt/game/Sounds/a.wav" gives "/opt/game/Sounds". With no
// slash, rfind returns npos and the whole string comes back.
std::string parentOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// A fresh, unused name in folder (the file is created to hold the name).
int makeUnique(const std::string& folder, const char* stem, std::string& path)
{
    // The leading dot hides the file. mkostemp replaces the six X's and creates the file
    // exclusively, so no existing file is reused. O_CLOEXEC keeps the descriptor out of programs
    // started later.
    std::string pattern = folder + "/." + stem + "-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        path = pattern;
    return fd;
}

// stat follows links, so a link to a folder counts as a folder.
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
        // A read interrupted by a signal is retried rather than reported.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::string why = lastError();
            close(in);
            throw InstallError("Cannot read the download of '" + mapped + "': " + why);
        }
        if (got == 0)
            break;
        // The digest covers exactly the bytes passed on to write, so it matches what lands in the
        // staged file.
        digest.update(buffer.data(), size_t(got));
        // write may accept fewer bytes than offered. The loop resumes at done until the whole
        // piece is written.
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

// Every stage call runs before any place call, so a download that fails its check leaves every
// target untouched.
void UpdateInstaller::Install(const std::vector<InstallItem>& items)
{
    // Cleared first so that state from an earlier call on this installer is dropped.
    staged_.clear();
    createdFolders_.clear();
    try {
        for (const InstallItem& item : items)
            staged_.push_back(stage(item));
        for (size_t i = 0; i < staged_.size(); ++i) {
            if (BeforeRename)
                BeforeRename(i);
            place(staged_[i]);
        }
    } catch (const InstallError& e) {
        // rollBack returns the names it could not restore. An empty result means the folder is
        // back as it was.
        std::string left = rollBack();
        if (left.empty())
            throw InstallError(std::string(e.what()) + " Nothing was changed.");
        throw InstallError(std::string(e.what()) + " These files could not be put back: " + left);
    }
    // Backups are deleted only after every rename has gone through.
    for (const Staged& file : staged_)
        if (!file.backup.empty())
            unlink(file.backup.c_str());
    staged_.clear();
}

UpdateInstaller::Staged UpdateInstaller::stage(const InstallItem& item)
{
    Staged file;
    file.mapped = item.mapped;
    file.target = folder_ + item.mapped;

    // Only the first folder level is created. For "Sounds/Fx/a.wav", a missing "Sounds" is made,
    // but a missing "Sounds/Fx" then fails the isFolder test below.
    if (size_t slash = item.mapped.find('/'); slash != std::string::npos) {
        const std::string first = folder_ + item.mapped.substr(0, slash);
        struct stat info {};
        // lstat is used, so an existing link with the folder's name counts as present and is left
        // alone.
        if (lstat(first.c_str(), &info) != 0) {
            if (mkdir(first.c_str(), 0755) != 0)
                throw InstallError("Cannot create the folder '" + item.mapped.substr(0, slash) + "': " + lastError() + ".");
            createdFolders_.push_back(first);
        }
    }
    const std::string folder = parentOf(file.target);
    if (!isFolder(folder))
        throw InstallError("The folder '" + parentOf("/" + item.mapped).substr(1) + "' does not exist.");

    // A replaced file keeps the permission bits of whatever its path resolves to. A new file gets
    // 0755 if it is one of the listed programs and 0644 otherwise.
    mode_t mode = isProgram(item.mapped) ? 0755 : 0644;
    struct stat old {};
    // lstat looks at the name itself so that a folder is refused. stat follows a link to take the
    // bits of the linked file.
    if (lstat(file.target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            throw InstallError("'" + item.mapped + "' is a folder.");
        struct stat followed {};
        if (stat(file.target.c_str(), &followed) == 0)
            mode = followed.st_mode & 07777;
    }

    int fd = makeUnique(folder, "brimfall-update", file.temp);
    if (fd < 0)
        throw InstallError("Cannot write beside '" + item.mapped + "': " + lastError() + ".");
    try {
        // Hashing the copy rather than trusting the earlier check catches a download that changed
        // in between.
        std::string written = copyInto(fd, item.stored, item.mapped);
        if (written != item.sha256)
            throw InstallError("'" + item.mapped + "' changed after it was checked.");
        // fsync runs before the rename so the new content is on disk before any name points at it.
        if (fchmod(fd, mode) != 0 || fsync(fd) != 0)
            throw InstallError("Cannot write '" + item.mapped + "': " + lastError() + ".");
    } catch (...) {
        close(fd);
        unlink(file.temp.c_str());
        throw;
    }
    // close can report a deferred write error, so its result is checked as well.
    if (close(fd) != 0) {
        std::string why = lastError();
        unlink(file.temp.c_str());
        throw InstallError("Cannot write '" + item.mapped + "': " + why + ".");
    }
    return file;
}

void UpdateInstaller::place(Staged& file)
{
    struct stat old {};
    if (lstat(file.target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            throw InstallError("'" + file.mapped + "' is a folder.");
        const std::string folder = parentOf(file.target);
        // makeUnique reserves a fresh name. The empty file is then unlinked so that link, which
        // fails on an existing name, can create it.
        int fd = makeUnique(folder, "brimfall-backup", file.backup);
        if (fd < 0)
            throw InstallError("Cannot keep a copy of '" + file.mapped + "': " + lastError() + ".");
        close(fd);
        unlink(file.backup.c_str());
        // A second name for the old file: the target never goes missing.
        if (link(file.target.c_str(), file.backup.c_str()) != 0) {
            // A file system without hard links: move it aside instead.
            if ((errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) ||
                rename(file.target.c_str(), file.backup.c_str()) != 0) {
                std::string why = lastError();
                // Cleared so that rollBack never renames a backup that was never made.
                file.backup.clear();
                throw InstallError("Cannot keep a copy of '" + file.mapped + "': " + why + ".");
            }
        }
    }
    // rename swaps in the new file in one step, so a reader of the path sees either the old
    // content or the new.
    if (rename(file.temp.c_str(), file.target.c_str()) != 0)
        throw InstallError("Cannot put '" + file.mapped + "' in place: " + lastError() + ".");
    file.placed = true;
}

std::string UpdateInstaller::rollBack()
{
    std::string left;
    // Walks newest first, so later steps are undone before earlier ones.
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
        Staged& file = *it;
        bool restored = true;
        if (file.placed) {
            // Placed with no backup means the file was new, so removing it restores its absence.
            // Placed with a backup means renaming the backup back over the target restores the old
            // content.
            restored = file.backup.empty() ? unlink(file.target.c_str()) == 0
                                           : rename(file.backup.c_str(), file.target.c_str()) == 0;
        } else {
            // Not placed: the temporary is removed. If the target was moved aside and is now
            // missing, the backup is renamed back. If a hard link kept it, the target is still
            // there and only the extra name is removed.
            unlink(file.temp.c_str());
            if (!file.backup.empty()) {
                struct stat info {};
                restored = lstat(file.target.c_str(), &info) == 0 ? unlink(file.backup.c_str()) == 0
                                                                   : rename(file.backup.c_str(), file.target.c_str()) == 0;
            }
        }
        if (!restored)
            left += (left.empty() ? "" : ", ") + ("'" + file.mapped + "'");
    }
    // Folders are removed in reverse order of creation. rmdir removes only empty folders, so one
    // that still holds files stays.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
        rmdir(it->c_str());
    staged_.clear();
    createdFolders_.clear();
    return left;
}
