#pragma once
// Folders inside the program folder, reached from it one name at a time
// without following a link: anyone may have put a link into the program
// folder, and one in the middle of a path would lead outside it. What is
// done in such a folder is done relative to it (openat, unlinkat, ...), so
// a folder swapped for a link meanwhile leads nowhere else either.
#include <string>
#include <string_view>

// An open folder, closed when it goes.
class OpenFolder {
public:
    OpenFolder() = default;
    explicit OpenFolder(int fd) : fd_(fd) {}
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

enum class Reach {
    Opened,  // every name on the way is a folder
    Missing, // a name on the way is not there or is no folder: nothing lies below it
    Leaves,  // a name on the way is a link or "..": the path may lead outside
    Failed,  // the folder could not be opened (errno tells why)
};

// Opens the folder at relative ("Sounds", "a/b"; "" for base itself) below
// the open folder base.
Reach OpenFolderInside(const OpenFolder& base, std::string_view relative, OpenFolder& folder);
// The same below the folder at basePath, which is the caller's own and is
// followed as it is.
Reach OpenFolderInside(const std::string& basePath, std::string_view relative, OpenFolder& folder);
