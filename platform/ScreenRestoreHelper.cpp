#include "platform/ScreenRestoreHelper.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Above the three standard descriptors, so that the child's dup2 onto 0 and 1
// never overwrites an end it still has to move.
int aboveStandard(int fd)
{
    if (fd > 2)
        return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

bool makePipe(int& readEnd, int& writeEnd)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd = aboveStandard(ends[0]);
    writeEnd = aboveStandard(ends[1]);
    if (readEnd >= 0 && writeEnd >= 0)
        return true;
    closeFd(readEnd);
    closeFd(writeEnd);
    return false;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

struct ChildSetup {
    const char* path;
    char* argv[2];
    struct sigaction ignore;
    sigset_t noneBlocked;
    int highestFd;
};

// Between fork and exec of a threaded program: calls that are safe after a
// fork only. The helper leaves the game's session (and so its process group
// and terminal), ignores the signals that end a session or a group until it
// has restored, reads the game's lines on its standard input and says
// "ready" on its standard output. Everything else the game holds is closed,
// the single-instance lock among it.
[[noreturn]] void becomeHelper(const ChildSetup& setup, int fromGame, int readySignal)
{
    ::setsid();
    for (int sig : {SIGHUP, SIGINT, SIGTERM})
        ::sigaction(sig, &setup.ignore, nullptr);
    ::sigprocmask(SIG_SETMASK, &setup.noneBlocked, nullptr);
    if (::dup2(fromGame, 0) < 0 || ::dup2(readySignal, 1) < 0)
        ::_exit(127);
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd <= setup.highestFd; ++fd)
            ::close(fd);
    ::execv(setup.path, setup.argv);
    ::_exit(127);
}

} // namespace

ScreenRestoreHelper::ScreenRestoreHelper(std::string programPath) : programPath_(std::move(programPath)) {}

ScreenRestoreHelper::~ScreenRestoreHelper()
{
    // The run is over: the helper restores now. The process's end would
    // close these as well.
    closeFd(toHelper_);
    closeFd(ownReadEnd_);
    closeFd(fromHelper_);
}

bool ScreenRestoreHelper::start(const std::string& lines, int readyTimeoutMs)
{
    if (pid_ > 0)
        return listening() && tell(lines);
    int commandRead = -1, commandWrite = -1, readyRead = -1, readyWrite = -1;
    if (!makePipe(commandRead, commandWrite))
        return false;
    if (!makePipe(readyRead, readyWrite)) {
        closeFd(commandRead);
        closeFd(commandWrite);
        return false;
    }
    ChildSetup setup{};
    setup.path = programPath_.c_str();
    setup.argv[0] = const_cast<char*>(setup.path);
    setup.argv[1] = nullptr;
    setup.ignore.sa_handler = SIG_IGN;
    sigemptyset(&setup.ignore.sa_mask);
    sigemptyset(&setup.noneBlocked);
    long openMax = ::sysconf(_SC_OPEN_MAX);
    setup.highestFd = openMax > 0 && openMax < 65536 ? int(openMax) : 65536;
    pid_t pid = -1;
    // Into the pipe before the helper exists: it reads them even when the
    // game ends right after the change.
    if (writeAll(commandWrite, lines))
        pid = ::fork();
    if (pid == 0)
        becomeHelper(setup, commandRead, readyWrite);
    closeFd(readyWrite);
    toHelper_ = commandWrite;
    ownReadEnd_ = commandRead;
    fromHelper_ = readyRead;
    if (pid < 0) {
        cancel();
        return false;
    }
    pid_ = pid;

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(readyTimeoutMs);
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left < 0)
            break;
        pollfd p{fromHelper_, POLLIN, 0};
        int n = ::poll(&p, 1, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char ready = 0;
        ssize_t got = ::read(fromHelper_, &ready, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 1 && ready == 'R')
            return true;
        break;
    }
    cancel();
    return false;
}

bool ScreenRestoreHelper::listening()
{
    if (pid_ <= 0)
        return false;
    // After its ready byte the helper writes nothing: anything readable now
    // is the end of its side.
    pollfd p{fromHelper_, POLLIN, 0};
    int n = ::poll(&p, 1, 0);
    if (n == 0 || (n < 0 && errno == EINTR))
        return true;
    cancel();
    return false;
}

bool ScreenRestoreHelper::tell(const std::string& line)
{
    return pid_ > 0 && writeAll(toHelper_, line);
}

void ScreenRestoreHelper::cancel()
{
    if (pid_ > 0) {
        // Our own child, by its number; it has changed nothing yet or is gone.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    closeFd(toHelper_);
    closeFd(ownReadEnd_);
    closeFd(fromHelper_);
}

} // namespace platform
