#pragma once
// One running copy per user: an exclusive lock on a file named after the
// program in the user's runtime folder, held for the whole run. The kernel
// drops the lock when the process ends, however it ends.
#include <QString>
#include <string>

namespace platform {

enum class InstanceLock { Acquired, AlreadyRunning, Failed };

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Failed means the lock could not be tried at all (no folder, no
    // permission): the caller starts normally.
    InstanceLock acquire(const std::string& name, const QString& folder = defaultFolder());
    static QString defaultFolder();

private:
    int fd_ = -1;
};

} // namespace platform
