/*
 * Walks a relative path one name at a time with openat from an open base folder, opening each step
 * with O_NOFOLLOW and O_DIRECTORY so no link is followed. OpenFolder owns each descriptor and
 * closes the one it replaces, so only the last folder reached stays open. Failed opens are sorted
 * into Reach values by errno and, where needed, a look at the name without following it.
 */
#include "common/install/FolderInside.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenFolder::~OpenFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    // Without this check, self-assignment would close the descriptor it means to keep.
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Reach OpenFolderInside(const OpenFolder& base, std::string_view relative, OpenFolder& folder)
{
    if (relative.empty()) {
        // An empty path reopens base itself, so the caller gets a descriptor of its own.
        folder = OpenFolder(openat(base.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return folder.fd() < 0 ? Reach::Failed : Reach::Opened;
    }
    OpenFolder at;
    for (size_t start = 0;;) {
        const size_t slash = relative.find('/', start);
        const std::string name(relative.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (name == "..")
            return Reach::Leaves;
        // The first name is looked up in base, and each later one in the folder the step before
        // opened.
        const int from = start == 0 ? base.fd() : at.fd();
        OpenFolder next(openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd() < 0) {
            // A link gives ELOOP, anything else that is no folder ENOTDIR.
            const int why = errno;
            if (why == ENOENT)
                return Reach::Missing;
            struct stat info {};
            if (why == ELOOP || why == ENOTDIR) {
                // The name is looked at without following it: a link means Leaves, a non-folder
                // means Missing, and a folder falls through to Failed.
                if (fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                    return errno == ENOENT ? Reach::Missing : Reach::Failed;
                if (S_ISLNK(info.st_mode))
                    return Reach::Leaves;
                if (!S_ISDIR(info.st_mode))
                    return Reach::Missing;
            }
            // Restores the open's errno for the caller, since fstatat may have changed it.
            errno = why;
            return Reach::Failed;
        }
        at = std::move(next);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    folder = std::move(at);
    return Reach::Opened;
}

Reach OpenFolderInside(const std::string& basePath, std::string_view relative, OpenFolder& folder)
{
    const OpenFolder base(open(basePath.empty() ? "." : basePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // errno is read straight after the failed open, before anything else can change it.
    if (base.fd() < 0)
        return errno == ENOENT || errno == ENOTDIR ? Reach::Missing : Reach::Failed;
    return OpenFolderInside(base, relative, folder);
}
