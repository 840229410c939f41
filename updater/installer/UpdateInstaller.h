#pragma once
// Puts checked downloads into the program folder: all of them or none, even
// when the program is killed or the power fails on the way.
//
// Before it creates anything it writes its record (common/InstallJournal.h)
// and holds it locked. Each file is first written beside its target and
// checked once more; each file it replaces is kept under a second name. Only
// when every file is staged and kept does it note so in the record and rename
// them into place, one after another, then sync the folders and remove the
// kept files and, last, the record. A failure on the way puts the old files
// back; an installation cut short is finished or undone by the next start of
// Updater or of the game (common/InstallRecovery.h). A running program's
// file is replaced safely: the rename leaves the open one alone.
#include "common/install/InstallRecovery.h"
#include "platform/core/Errors.h"

#include <functional>
#include <string>
#include <vector>

struct InstallItem {
    std::string stored; // the checked download, full path
    std::string mapped; // its place relative to the program folder ("Sounds/Big Bang.wav")
    std::string sha256; // the content the signature vouched for
};

// What failed; the program folder is as it was before (the message says so
// otherwise, naming what could not be put back).
class InstallError : public platform::Error {
public:
    using Error::Error;
};

class UpdateInstaller {
public:
    explicit UpdateInstaller(std::string programFolder) : folder_(std::move(programFolder)) {}

    // Creates the first folder level of a target when it is missing (a
    // deeper folder must exist). A replaced file keeps its permission bits;
    // a new program of the installation gets its run bit.
    void Install(const std::vector<InstallItem>& items);

    // Runs before the rename of item number i (lets a test break a step).
    std::function<void(size_t index)> BeforeRename;
    // Runs after each step that changes the program folder or the record.
    InstallStepHook AfterStep;

private:
    void plan(const std::vector<InstallItem>& items);
    void stage(size_t index, const InstallItem& item);
    void keep(size_t index);
    void place(size_t index);
    void syncFolders() const;
    void step(const char* what) const;

    std::string folder_;
    InstallRecord record_;
    std::vector<FileIdentity> staged_;
};
