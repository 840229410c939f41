#pragma once
// Ports on 127.0.0.1 where a connect fails in a known way. Each holds its
// port for its lifetime, so no other test process can take it meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

namespace support {

// Bound but not listening: every connect is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Listening with a full queue: a connect is never answered.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

} // namespace support
