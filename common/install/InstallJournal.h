#pragma once
// The record an installation keeps in the program folder while it puts files
// in place, so that one cut short (a kill, a power cut) can be finished or
// undone at the next start of Updater or of the game.
//
// The installer writes the record, synced, before it creates anything: the
// first-level folders it will create, and per file its target, the staged
// new content beside it and the name the replaced file is kept under; a
// file's line begins "new" instead of "file" when nothing is at its target
// yet, the one case in which undoing it leaves nothing there. Once every
// file is staged and kept it appends "placing" with the identities of the
// staged files, and only then renames them into place. A roll-back that has
// been decided appends "undo". The file is held under an exclusive lock
// while an installation or a recovery works on it.
//
// Paths are relative to the program folder, "/" between folders. The record
// is outside input when it is read: only a record whose every path passes
// the update list's folder rules, whose staged and kept files are the
// installer's own (".brimfall-update-..." and ".brimfall-backup-..." beside
// their target), and whose lines are whole and in order is acted on; the
// recovery refuses it too when a link lies on the way to one of its files.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The record's file in the program folder.
constexpr const char* kInstallJournalName = ".brimfall-install";
// Staged new content and kept old files begin so.
constexpr const char* kStagedPrefix = ".brimfall-update-";
constexpr const char* kKeptPrefix = ".brimfall-backup-";
// A longer record is not read.
constexpr size_t kMaxJournalBytes = size_t(4) << 20;

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct JournalFile {
    std::string target; // where the file goes ("Sounds/Big Bang.wav")
    std::string staged; // its new content until the rename ("Sounds/.brimfall-update-...")
    std::string kept;   // the replaced file until the installation ends ("Sounds/.brimfall-backup-...")
    bool isNew = false; // nothing was at the target when the installation began
};

struct InstallRecord {
    std::vector<std::string> folders; // first-level folders the installation creates
    std::vector<JournalFile> files;
    // Written once every file is staged and kept: the renames may have begun.
    std::optional<std::vector<FileIdentity>> placing;
    bool undo = false; // a roll-back was decided
};

// The folder of a path of the record ("Sounds" of "Sounds/a.wav", "" of
// "Brimfall"), and its last name.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// The record as written before anything is created (no "placing", no "undo").
std::string FormatRecord(const InstallRecord& record);
std::string PlacingLine(const std::vector<FileIdentity>& staged);
constexpr const char* kUndoLine = "undo\n";

// The record in bytes, when it passes every check; a last line without its
// line end (an append cut short) counts as not written.
std::optional<InstallRecord> ParseRecord(const std::string& bytes);

// Whether a name is one the installer gives its own files: prefix and a
// suffix of letters, digits and "-".
bool IsInstallerFileName(const std::string& baseName, const char* prefix);

// Syncs a folder's entries to the disk; false when it could not.
bool SyncFolder(const std::string& path);

// The record's file, open and under its exclusive lock until destroyed.
class JournalLock {
public:
    enum class Result { Locked, Missing, Busy, Failed };

    // For an installation: creates the file when missing. Busy while another
    // process holds it; Failed with errno set otherwise.
    static Result ForInstall(const std::string& programFolder, std::unique_ptr<JournalLock>& lock);
    // For a recovery: only an existing regular file (a link is Failed).
    static Result ForRecovery(const std::string& programFolder, std::unique_ptr<JournalLock>& lock);

    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    // The whole file; empty and false when it is larger than kMaxJournalBytes
    // or cannot be read.
    bool Read(std::string& bytes) const;
    // Writes the bytes in place of what the file held, and syncs the file
    // and the program folder. false with errno set on failure.
    bool Replace(const std::string& bytes);
    // Adds the bytes at the end, in place of a last line cut short, and
    // syncs the file.
    bool Append(const std::string& bytes);
    // Deletes the file (the lock stays until this object goes) and syncs the
    // program folder.
    bool Remove();

private:
    JournalLock(std::string programFolder, int fd) : folder_(std::move(programFolder)), fd_(fd) {}
    static Result open(const std::string& programFolder, bool create, std::unique_ptr<JournalLock>& lock);

    std::string folder_;
    int fd_ = -1;
};
