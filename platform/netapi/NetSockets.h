#pragma once
// The network as the game sees it: a stream socket, a listening server and
// an HTTP client, with no type of the network library in sight. Their real
// implementation lives in the network module (NetModule.h), which the game
// opens on first use, so that the network library and the libraries it
// pulls in are not loaded with the program. Everything runs on the main
// thread; each event is a call of one of the On... functions.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QUrl;

namespace net {

// What went wrong on a socket.
enum class SocketFault { Refused, HostNotFound, TimedOut, Network, Access, Resource, RemoteClosed, Other };

class StreamSocket {
public:
    std::function<void()> OnConnected;
    std::function<void()> OnReadable;
    std::function<void()> OnClosed; // the link is down (the peer closed, or a reset)
    std::function<void()> OnWritten;
    std::function<void(SocketFault)> OnError;

    virtual void ConnectTo(const QString& host, uint16_t port) = 0;
    virtual bool Connected() const = 0;
    virtual bool Open() const = 0;
    virtual int64_t Available() const = 0;
    virtual int64_t Read(char* into, int64_t most) = 0;
    virtual QByteArray ReadAll() = 0;
    virtual int64_t Write(const char* bytes, int64_t size) = 0;
    virtual int64_t Unsent() const = 0;
    virtual void Flush() = 0;
    // What the network layer takes from the system before it is read.
    virtual void LimitReadBuffer(int64_t bytes) = 0;
    // "127.0.0.1" (IPv4 also when it came mapped into IPv6); empty without a peer.
    virtual std::string PeerAddress() const = 0;
    virtual QString ErrorText() const = 0;
    // The system's handle while connected, else -1.
    virtual intptr_t Descriptor() const = 0;

    // The two ends of its life; no event follows either, and the object goes
    // once the event loop has its turn (never inside one of its events).
    // Drop cuts the link at once.
    virtual void Drop() = 0;
    // Finish sends what was written, then closes; a peer that does not take
    // it within a few seconds is cut off.
    virtual void Finish() = 0;

protected:
    virtual ~StreamSocket() = default;
};

struct DropSocket {
    void operator()(StreamSocket* socket) const { socket->Drop(); }
};
using SocketPtr = std::unique_ptr<StreamSocket, DropSocket>;

inline void Finish(SocketPtr socket)
{
    if (socket)
        socket.release()->Finish();
}

class ListenServer {
public:
    // Connections wait to be taken with NextPending.
    std::function<void()> OnPending;

    // On every address, or on the loopback address only.
    virtual bool Listen(bool loopbackOnly, uint16_t port) = 0;
    virtual bool Listening() const = 0;
    virtual QString ErrorText() const = 0;
    // The next accepted connection, null when none waits.
    virtual SocketPtr NextPending() = 0;
    virtual void Close() = 0;
    // Closes, no event follows, and the object goes later.
    virtual void Drop() = 0;

protected:
    virtual ~ListenServer() = default;
};

struct DropServer {
    void operator()(ListenServer* server) const { server->Drop(); }
};
using ServerPtr = std::unique_ptr<ListenServer, DropServer>;

// One request's answer. It goes with the client that made it, even in the
// middle of a wait: Lifetime() is an object to watch with a QPointer.
class HttpReply {
public:
    std::function<void()> OnHeader;
    std::function<void()> OnReadable;
    std::function<void()> OnFinished;

    virtual bool HasStatus() const = 0;
    virtual int Status() const = 0;
    virtual QByteArray Reason() const = 0;
    // The length the server announced, as it announced it; none when it did not.
    virtual std::optional<int64_t> Announced() const = 0;
    virtual int64_t Available() const = 0;
    virtual QByteArray Read(int64_t most) = 0;
    virtual void LimitReadBuffer(int64_t bytes) = 0;
    // The network layer failed (an abort included).
    virtual bool Failed() const = 0;
    virtual QString ErrorText() const = 0;
    virtual QObject* Lifetime() = 0;
    // Done with it: no event follows, a transfer still under way is
    // aborted, and the reply goes later.
    virtual void Release() = 0;

protected:
    virtual ~HttpReply() = default;
};

class HttpClient {
public:
    virtual ~HttpClient() = default; // its replies go with it
    // The requests with the headers the game has always sent, no redirect
    // followed, nothing cached; the body as "application/x-www-form-urlencoded".
    virtual HttpReply* Get(const QUrl& address) = 0;
    virtual HttpReply* PostForm(const QUrl& address, const QByteArray& body) = 0;
};

class Backend {
public:
    virtual SocketPtr CreateSocket() = 0;
    virtual ServerPtr CreateServer() = 0;
    // direct: never through a proxy.
    virtual std::unique_ptr<HttpClient> CreateHttpClient(bool direct) = 0;
    // Sockets made and not gone yet (tests and benchmarks).
    virtual size_t LiveSockets() const = 0;

protected:
    virtual ~Backend() = default;
};

} // namespace net
