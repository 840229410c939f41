#include "tests/support/DeadPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {
namespace {

int boundSocket(uint16_t& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

RefusingPort::RefusingPort() { fd_ = boundSocket(port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

UnansweredPort::UnansweredPort()
{
    fd_ = boundSocket(port_);
    // The system completes connects for a queue of one or two more than the
    // backlog; these fill it, and every later connect waits unanswered.
    ::listen(fd_, 0);
    for (int i = 0; i < 3; ++i) {
        fillers_.push_back(std::make_unique<QTcpSocket>());
        fillers_.back()->connectToHost("127.0.0.1", port_);
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

UnansweredPort::~UnansweredPort()
{
    fillers_.clear();
    ::close(fd_);
}

} // namespace support
