/*
 * Keeps the installation journal, a text file in the program folder that names the folders and
 * files an update installs; it is written only through a JournalLock that holds an exclusive flock
 * on it. FormatRecord writes the header, the folder lines, one new/file line per target with its
 * staged and kept names, and a staged count. After those, ParseRecord accepts an optional placing
 * line and then an undo line, and rejects anything out of that order. Names are escaped so a tab
 * or newline in one cannot split a field. Replace and Append fsync the file before returning true.
 */
#include "common/install/InstallJournal.h"

#include "common/install/UpdateNames.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kHeader = "Brimfall installation 1";

// Control bytes and "%" itself are escaped; "%" has to be, or an escaped byte could not be told
// from a literal one.
bool escaped(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%';
}

std::string escape(const std::string& text)
{
    // Upper-case digits only, matching what hexDigit accepts: a tab (0x09) becomes "%09", and "%"
    // becomes "%25".
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (escaped(c)) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the form escape() writes: every escaped byte as "%" and two upper-case
// digits, nothing else escaped.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (escaped(c))
                return std::nullopt;
            out += char(c);
            continue;
        }
        // A "%" needs two more bytes after it: "%0" has size 2, and with i = 0 the test 2 >= 2
        // fails it.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        // Rejecting "%41" keeps one spelling per text, since escape() never writes a plain byte
        // like "A" in escaped form.
        if (high < 0 || low < 0 || !escaped(static_cast<unsigned char>(high * 16 + low)))
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<uint64_t> number(std::string_view text)
{
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or blank, and the whole field must be used: "12x", "" and a value
    // past 64 bits all fail.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A path the record may name: inside the program folder by the update
// list's rules, and as an installed name (no "!" left).
bool ruledPath(const std::string& path)
{
    return IsKeptName(path) && MappedName(path) == path;
}

bool ownFileBeside(const std::string& path, const std::string& target, const char* prefix)
{
    // Staged and kept files must lie in the target's own folder and carry the installer prefix, so
    // by these checks a record names only installer files beside its target.
    return ruledPath(path) && FolderOfPath(path) == FolderOfPath(target) &&
           IsInstallerFileName(NameOfPath(path), prefix);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clips to the text's length, so a prefix longer than the text simply does not match.
    return text.substr(0, prefix.size()) == prefix;
}

bool writeAll(int fd, const std::string& bytes, off_t offset)
{
    for (size_t done = 0; done < bytes.size();) {
        // pwrite writes at an explicit offset, so the descriptor's position does not matter, and a
        // partial write is continued from where it stopped.
        ssize_t put = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        // An interrupted write is retried; zero bytes or any other error ends with false.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

} // namespace

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // No slash means a top-level name whose folder is the empty text: "a/b/c" gives "a/b", and "x"
    // gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FormatRecord(const InstallRecord& record)
{
    std::string out = std::string(kHeader) + "\n";
    for (const std::string& folder : record.folders)
        out += "folder " + escape(folder) + "\n";
    for (const JournalFile& file : record.files)
        out += (file.isNew ? "new " : "file ") + escape(file.target) + "\t" + escape(file.staged) + "\t" +
               escape(file.kept) + "\n";
    // ParseRecord checks this count against the file lines it read.
    out += "staged " + std::to_string(record.files.size()) + "\n";
    return out;
}

std::string PlacingLine(const std::vector<FileIdentity>& staged)
{
    std::string out = "placing";
    for (const FileIdentity& id : staged)
        out += " " + std::to_string(id.device) + ":" + std::to_string(id.inode);
    return out + "\n";
}

bool IsInstallerFileName(const std::string& baseName, const char* prefix)
{
    const std::string_view start(prefix);
    // At least one and at most 64 characters must follow the prefix, and only letters, digits and
    // "-".
    if (!startsWith(baseName, start) || baseName.size() == start.size() || baseName.size() > start.size() + 64)
        return false;
    for (size_t i = start.size(); i < baseName.size(); ++i) {
        const char c = baseName[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return false;
    }
    return true;
}

std::optional<InstallRecord> ParseRecord(const std::string& bytes)
{
    // A text larger than kMaxJournalBytes is refused before any splitting.
    if (bytes.size() > kMaxJournalBytes)
        return std::nullopt;
    // Whole lines only: an append cut short left its line without an end.
    std::vector<std::string_view> lines;
    const std::string_view all(bytes);
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            break;
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    size_t at = 0;
    // The header must be the exact first line; an empty text or another header fails.
    if (lines.empty() || lines[at++] != kHeader)
        return std::nullopt;

    InstallRecord record;
    for (; at < lines.size() && startsWith(lines[at], "folder "); ++at) {
        std::optional<std::string> folder = unescape(lines[at].substr(7));
        // Folder names must be single top-level names: "Sounds" passes, "a/b" does not.
        if (!folder || !ruledPath(*folder) || folder->find('/') != std::string::npos)
            return std::nullopt;
        record.folders.push_back(*folder);
    }
    std::set<std::string> targets;
    std::set<std::string> ownFiles;
    for (; at < lines.size(); ++at) {
        const bool isNew = startsWith(lines[at], "new ");
        // The first line that starts with neither "new " nor "file " ends the file list; the
        // staged count must come next.
        if (!isNew && !startsWith(lines[at], "file "))
            break;
        const std::string_view fields = lines[at].substr(isNew ? 4 : 5);
        const size_t tab1 = fields.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : fields.find('\t', tab1 + 1);
        // Exactly two tabs, so exactly three fields; escaping keeps a tab out of any field's text.
        if (tab2 == std::string_view::npos || fields.find('\t', tab2 + 1) != std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> target = unescape(fields.substr(0, tab1));
        std::optional<std::string> staged = unescape(fields.substr(tab1 + 1, tab2 - tab1 - 1));
        std::optional<std::string> kept = unescape(fields.substr(tab2 + 1));
        if (!target || !staged || !kept || !ruledPath(*target) || !ownFileBeside(*staged, *target, kStagedPrefix) ||
            !ownFileBeside(*kept, *target, kKeptPrefix))
            return std::nullopt;
        // No target may appear twice, and no staged or kept name may be shared by two entries,
        // even a staged name with a kept one, since ownFiles holds both kinds.
        if (!targets.insert(*target).second || !ownFiles.insert(*staged).second || !ownFiles.insert(*kept).second)
            return std::nullopt;
        record.files.push_back({*target, *staged, *kept, isNew});
    }
    // A folder the installation creates holds one of its files. Looked up,
    // not searched: the largest record names tens of thousands of each.
    std::set<std::string_view> holding;
    for (const JournalFile& file : record.files)
        if (const size_t slash = file.target.find('/'); slash != std::string::npos)
            holding.insert(std::string_view(file.target).substr(0, slash));
    for (const std::string& folder : record.folders)
        if (!holding.contains(folder))
            return std::nullopt;
    // The count must equal the file lines read, so a list cut off early or a wrong count fails.
    if (at >= lines.size() || lines[at++] != "staged " + std::to_string(record.files.size()))
        return std::nullopt;

    if (at < lines.size() && startsWith(lines[at], "placing")) {
        std::vector<FileIdentity> ids;
        // substr(7) skips "placing"; a line like "placingX" then fails the space check below.
        std::string_view rest = lines[at++].substr(7);
        while (!rest.empty()) {
            if (rest[0] != ' ')
                return std::nullopt;
            rest.remove_prefix(1);
            const size_t space = rest.find(' ');
            const std::string_view item = rest.substr(0, space);
            const size_t colon = item.find(':');
            if (colon == std::string_view::npos)
                return std::nullopt;
            std::optional<uint64_t> device = number(item.substr(0, colon));
            std::optional<uint64_t> inode = number(item.substr(colon + 1));
            if (!device || !inode)
                return std::nullopt;
            ids.push_back({*device, *inode});
            // rest keeps its leading space, so the next round checks it again.
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space);
        }
        // One identity per file line, in the same order.
        if (ids.size() != record.files.size())
            return std::nullopt;
        record.placing = std::move(ids);
        // undo is accepted only after a placing line.
        if (at < lines.size() && lines[at] == "undo") {
            record.undo = true;
            ++at;
        }
    }
    // Any line left over, known or not, makes the whole record invalid.
    if (at != lines.size())
        return std::nullopt;
    return record;
}

bool SyncFolder(const std::string& path)
{
    // Opening the folder read-only and fsyncing it writes its directory entries to disk.
    int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

JournalLock::Result JournalLock::ForInstall(const std::string& programFolder, std::unique_ptr<JournalLock>& lock)
{
    return open(programFolder, true, lock);
}

JournalLock::Result JournalLock::ForRecovery(const std::string& programFolder, std::unique_ptr<JournalLock>& lock)
{
    return open(programFolder, false, lock);
}

JournalLock::Result JournalLock::open(const std::string& programFolder, bool create, std::unique_ptr<JournalLock>& lock)
{
    const std::string path = programFolder + kInstallJournalName;
    // A record removed between our open and our lock is gone: look again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW makes a link at the journal's name fail instead of being followed, and
        // O_NONBLOCK keeps the open itself from blocking.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0644);
        if (fd < 0)
            return !create && errno == ENOENT ? Result::Missing : Result::Failed;
        struct stat held {};
        // Anything but a regular file is refused, with errno set to EINVAL.
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            errno = EINVAL;
            return Result::Failed;
        }
        // With LOCK_NB, a second holder means Busy at once instead of waiting.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            close(fd);
            errno = why;
            return why == EWOULDBLOCK ? Result::Busy : Result::Failed;
        }
        struct stat named {};
        // The same device and inode at the path, with a link count above zero, shows the locked
        // file is still the one named there; lstat keeps a link at the path from matching.
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_nlink > 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // From here the lock owns fd and closes it in its destructor, and the flock ends with
            // that close.
            lock.reset(new JournalLock(programFolder, fd));
            return Result::Locked;
        }
        close(fd);
    }
    return create ? Result::Busy : Result::Missing;
}

JournalLock::~JournalLock()
{
    if (fd_ >= 0)
        close(fd_);
}

bool JournalLock::Read(std::string& bytes) const
{
    bytes.clear();
    struct stat info {};
    // The size is taken from fstat once; a negative or too large size fails before anything is
    // allocated.
    if (fstat(fd_, &info) != 0 || info.st_size < 0 || uint64_t(info.st_size) > kMaxJournalBytes)
        return false;
    std::string read(size_t(info.st_size), '\0');
    for (size_t done = 0; done < read.size();) {
        ssize_t got = pread(fd_, read.data() + done, read.size() - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        // A zero read before the expected size means the file shrank meanwhile, which counts as a
        // failure.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    bytes = std::move(read);
    return true;
}

bool JournalLock::Replace(const std::string& bytes)
{
    // Truncate, write, fsync the file, then sync the folder; each step runs only when the one
    // before succeeded.
    return ftruncate(fd_, 0) == 0 && writeAll(fd_, bytes, 0) && fsync(fd_) == 0 && SyncFolder(folder_);
}

bool JournalLock::Append(const std::string& bytes)
{
    // A last line without its end was cut short and counts as not written:
    // what is added takes its place, on a line of its own.
    std::string held;
    if (!Read(held))
        return false;
    const size_t lineEnd = held.rfind('\n');
    // end is where the kept text stops: for "a\nb" it is 2, so "b" is cut off and bytes are
    // written at offset 2.
    const size_t end = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    // Truncation is skipped when the text already ends on a line end. Unlike Replace, there is no
    // folder sync here.
    return (end == held.size() || ftruncate(fd_, off_t(end)) == 0) && writeAll(fd_, bytes, off_t(end)) &&
           fsync(fd_) == 0;
}

bool JournalLock::Remove()
{
    const std::string path = folder_ + kInstallJournalName;
    // A journal that is already gone counts as removed; either way the folder is then synced.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    return SyncFolder(folder_);
}
