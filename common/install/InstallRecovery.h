#pragma once
// Settles an installation that was cut short, by its record (InstallJournal.h).
// One rule: when every file was renamed into place, what the installation
// left beside them goes; otherwise the replaced files are put back and the
// staged ones go. Each step can be repeated, so a recovery that is cut short
// in its turn is settled by the next one. Nothing outside the program folder
// is touched: each file's folder is reached from it without following a link
// (FolderInside.h), and a record whose way passes a link is refused. Updater
// runs it at its start (and says what it did), the game before it empties
// the update folder (silently).
#include "common/install/InstallJournal.h"

#include <functional>
#include <string>
#include <vector>

enum class Recovery {
    Nothing,    // no installation was cut short
    Busy,       // an installation runs now: its files are left alone
    Finished,   // every file was in place: the leftovers were removed
    RolledBack, // the replaced files are back, the new ones gone
    Incomplete, // some files could not be put back or removed: the record stays for the next try
    Refused,    // the record fails its checks, leads through a link or cannot be read: nothing was done
};

struct RecoveryResult {
    Recovery outcome = Recovery::Nothing;
    // Incomplete: the files (targets) that could not be put back or cleared.
    std::vector<std::string> left;
};

// Runs after each step that changes the program folder; a test stops there.
using InstallStepHook = std::function<void(const char* step)>;

// Takes the record's lock first: a running installation is never touched.
RecoveryResult RecoverInstallation(const std::string& programFolder, const InstallStepHook& afterStep = {});

// For one who holds the lock: settles the record the file holds.
RecoveryResult SettleInstallation(JournalLock& journal, const std::string& programFolder,
                                  const InstallStepHook& afterStep = {});

// Whether every staged file was renamed into place.
bool EveryFilePlaced(const std::string& programFolder, const InstallRecord& record);
// Puts the replaced files back, removes the staged ones, the placed ones the
// record calls new and the folders the installation created; returns the
// targets it could not settle.
std::vector<std::string> UndoInstallation(const std::string& programFolder, const InstallRecord& record,
                                          const InstallStepHook& afterStep = {});
// Removes the kept old files (and any staged one); returns the targets whose
// leftovers could not be removed.
std::vector<std::string> FinishInstallation(const std::string& programFolder, const InstallRecord& record,
                                            const InstallStepHook& afterStep = {});

// "'a', 'b'": the names for a message.
std::string QuotedNames(const std::vector<std::string>& names);
