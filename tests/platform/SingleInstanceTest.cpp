/*
 * Checks the single-instance lock against another process and within one process. A forked child
 * takes an exclusive flock on the lock file, then waits forever. While it holds the lock, a
 * SingleInstance in the test gets AlreadyRunning, and once SIGKILL ends the child, the same object
 * gets Acquired. Two objects in one process exclude each other just as two processes do, and a
 * lock folder that is missing or empty gives Failed.
 */
#include "platform/core/SingleInstance.h"
#include "tests/support/Support.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another copy of the program, reduced to what it does with the lock: a
// child process that takes it and holds it until it is killed.
pid_t holderProcess(const QByteArray& lockPath, int readyPipe)
{
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        // ok is 1 only when both the open and the non-blocking exclusive flock succeed; LOCK_NB
        // makes a held lock report 0 instead of hanging the child.
        char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
        (void)!::write(readyPipe, &ok, 1);
        // The child never returns into the test framework; it keeps its descriptor, and with it
        // the lock, until it is killed.
        for (;;)
            ::pause();
    }
    return pid;
}

TEST(SingleInstance, ASecondCopySeesTheLockAndAKilledFirstCopyLeavesNone)
{
    QString folder = QString::fromStdString(support::tempFolder());
    QByteArray lockPath = QFile::encodeName(folder + "/MorvinoBrimfall.lock");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t first = holderProcess(lockPath, fds[1]);
    char ok = 0;
    // This read blocks until the child has reported, so the acquire below always runs after the
    // lock is taken.
    ASSERT_EQ(::read(fds[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    platform::SingleInstance second;
    EXPECT_EQ(second.acquire("MorvinoBrimfall", folder), platform::InstanceLock::AlreadyRunning);

    ::kill(first, SIGKILL); // a crash: nothing runs on the way out
    ::waitpid(first, nullptr, 0);
    // The same object that was refused tries again; the kernel drops the flock with the killed
    // child's descriptors, with no clean-up code running.
    EXPECT_EQ(second.acquire("MorvinoBrimfall", folder), platform::InstanceLock::Acquired);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(SingleInstance, HeldLockKeepsOutAnotherCopyInTheSameUserSession)
{
    QString folder = QString::fromStdString(support::tempFolder());
    platform::SingleInstance first, second;
    EXPECT_EQ(first.acquire("MorvinoBrimfall", folder), platform::InstanceLock::Acquired);
    EXPECT_EQ(second.acquire("MorvinoBrimfall", folder), platform::InstanceLock::AlreadyRunning);
}

TEST(SingleInstance, AMissingLockFolderMeansStartNormally)
{
    platform::SingleInstance instance;
    // A nonexistent folder and an empty path both give Failed rather than AlreadyRunning.
    EXPECT_EQ(instance.acquire("MorvinoBrimfall", "/nonexistent/folder"), platform::InstanceLock::Failed);
    EXPECT_EQ(instance.acquire("MorvinoBrimfall", ""), platform::InstanceLock::Failed);
}

} // namespace
