#pragma once
// A listener on loopback whose queue is full: the system answers no further
// connect, so a connect to it runs into its time-out.
#include "tests/support/CoreSupport.h"

#include <QTcpSocket>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace support {

struct Blackhole {
    int fd = -1;
    uint16_t port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    Blackhole()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost("127.0.0.1", port);
        }
        support::clock().pumpUntil([] { return false; }, 100);
    }
    ~Blackhole() { ::close(fd); }
    Blackhole(const Blackhole&) = delete;
    Blackhole& operator=(const Blackhole&) = delete;
};

} // namespace support
