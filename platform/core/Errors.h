#pragma once
// Errors that a handler may raise. The handler guard shows their message in the
// default error box and the program goes on.
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A record file could not be opened, read, written or closed, or is too short.
class IoError : public Error {
public:
    using Error::Error;
};

// A text that should hold a number does not.
class ConvertError : public Error {
public:
    using Error::Error;
};

// The music player could not open or play a track.
class MediaError : public Error {
public:
    using Error::Error;
};

} // namespace platform

namespace platform {

// Errors of the network components. NetError is the kind of all of them.
class NetError : public Error {
public:
    using Error::Error;
};

// A connect whose time-out passed.
class ConnectTimeout : public NetError {
public:
    ConnectTimeout() : NetError("Connect timed out.") {}
};

// A socket error, with its Windows Sockets error code (10061 refused,
// 10060 timed out, 11001 host not found, ...).
class SocketError : public NetError {
public:
    SocketError(int code, const std::string& text)
        : NetError("Socket Error # " + std::to_string(code) + "\r" + text), Code(code)
    {
    }
    const int Code;
};

// Another failure of a connect.
class ConnectFailed : public NetError {
public:
    using NetError::NetError;
};

// A read on a connection that the peer has closed (every complete line
// that had arrived was read first).
class ConnectionClosed : public NetError {
public:
    ConnectionClosed() : NetError("Connection Closed Gracefully.") {}
};

// A line longer than the connection's limit, or more pending data than the
// connection keeps: the link is given up.
class LineLimitExceeded : public NetError {
public:
    using NetError::NetError;
};

// How a connect failed, as the player is told it: no connection could be
// made (refused, no such host, ...), no answer came within the time-out, or
// something else. The game and Updater each say it in their own words.
enum class ConnectFailure { NoConnection, NoAnswer, Unknown };

inline ConnectFailure KindOfConnectFailure(const NetError& error)
{
    if (dynamic_cast<const ConnectTimeout*>(&error))
        return ConnectFailure::NoAnswer;
    if (dynamic_cast<const SocketError*>(&error) || dynamic_cast<const ConnectFailed*>(&error))
        return ConnectFailure::NoConnection;
    return ConnectFailure::Unknown;
}

} // namespace platform
