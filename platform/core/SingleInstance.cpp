/*
 * Holds an flock lock on "<folder>/<name>.lock" through an open descriptor kept until destruction;
 * the lock file itself stays on disk.
 */
#include "platform/core/SingleInstance.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceLock SingleInstance::acquire(const std::string& name, const QString& folder)
{
    if (folder.isEmpty())
        return InstanceLock::Failed;
    QByteArray path = QFile::encodeName(folder + "/" + QString::fromStdString(name) + ".lock");
    // Close-on-exec: programs we start must not inherit the lock.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Failed;
    // LOCK_NB returns at once instead of waiting; EWOULDBLOCK means another process holds the
    // lock, and any other error is reported as Failed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? InstanceLock::AlreadyRunning : InstanceLock::Failed;
    }
    // A repeated successful acquire keeps only the newest descriptor open.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    return InstanceLock::Acquired;
}

} // namespace platform
