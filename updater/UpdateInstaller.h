#pragma once
// Puts checked downloads into the program folder: all of them or none.
// Each file is first written beside its target and checked once more; only
// when every file is staged are they renamed into place, one after another.
// A replaced file is kept aside until the last rename went through, so any
// failure puts the old files back (a running program's file is replaced
// safely: the rename leaves the open one alone).
#include "platform/Errors.h"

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

private:
    struct Staged {
        std::string mapped;
        std::string target;
        std::string temp;   // the new content until it is renamed into place
        std::string backup; // the replaced file while the install runs
        bool placed = false;
    };
    Staged stage(const InstallItem& item);
    void place(Staged& file);
    std::string rollBack();

    std::string folder_;
    std::vector<Staged> staged_;
    std::vector<std::string> createdFolders_;
};
