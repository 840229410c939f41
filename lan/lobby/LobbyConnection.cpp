/*
 * Keeps a duplicated descriptor of the guest's socket so that its TCP state stays readable after
 * the socket's own handle is gone, with TCP_CLOSE taken as a reset.
 */
#include "lan/lobby/LobbyConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

void ResetWitness::watch(intptr_t descriptor)
{
    // Any earlier handle is closed first, so watching twice does not leak one.
    release();
    if (descriptor >= 0)
        fd_ = ::dup(int(descriptor));
}

bool ResetWitness::sawReset() const
{
    tcp_info info{};
    socklen_t size = sizeof info;
    return fd_ >= 0 && ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
}

void ResetWitness::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
