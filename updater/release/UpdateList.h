#pragma once
// The game server's lines in the update exchange, and the names of the
// files an update lists: which lines are names, which names are taken, and
// where each one is fetched, stored and installed.
#include "common/install/UpdateNames.h"

#include <cstddef>
#include <string>
#include <vector>

enum class UpdateLine {
    Greeting,      // "Current version is" + the server's version
    Locked,        // "LOCKED": the server takes no connections now
    VersionString, // "VersionString:" + the new version's display text
    Part,          // "PART": the files are copied into the program folder
    Full,          // "FULL": the first file is a full installer
    End,           // "END": the list is complete
    Ignored,       // "GAMES..." and "PLAYERONLINE..." lines
    FileName,      // any other line
};

UpdateLine KindOfLine(const std::string& line);

// The most names one update may list; a longer list is refused whole.
constexpr size_t kMaxListedFiles = 1024;

// Where the server serves it: "/Brimfall/Updates/" + name, unchanged.
std::string DownloadPath(const std::string& name);
// Its file in "Update/": every "/" of the name becomes "--".
std::string StoredName(const std::string& name);
// Two names that would share a stored download or a target ("a/b" and
// "a--b", "a/b" and "a//b"), in list order; empty when there are none.
std::vector<std::string> CollidingNames(const std::vector<std::string>& names);
