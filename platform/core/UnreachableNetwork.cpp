/*
 * Stands in for the network module with objects that fail every operation: calls return failure
 * values at once, while connect and HTTP requests report failure through a queued event, so
 * callers get it on their usual asynchronous path after setting their handlers.
 */
#include "platform/core/UnreachableNetwork.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace net {
namespace {

const char* const kUnreachable = "Network is unreachable.";

// Failures are told as the network layer tells them: later, as an event.
void later(QObject* context, std::function<void()> event)
{
    // The event is posted to context, so Qt discards it if context is deleted before it runs.
    QMetaObject::invokeMethod(context, std::move(event), Qt::QueuedConnection);
}

class UnreachableSocket : public QObject, public StreamSocket {
public:
    void ConnectTo(const QString&, uint16_t) override
    {
        later(this, [this] {
            // Drop or Finish may come after the failure was posted but before it runs; ended_
            // keeps the rule that no event follows them.
            if (!ended_ && OnError)
                OnError(SocketFault::Network);
        });
    }
    bool Connected() const override { return false; }
    bool Open() const override { return false; }
    int64_t Available() const override { return 0; }
    int64_t Read(char*, int64_t) override { return -1; }
    QByteArray ReadAll() override { return {}; }
    int64_t Write(const char*, int64_t) override { return -1; }
    int64_t Unsent() const override { return 0; }
    void Flush() override {}
    void LimitReadBuffer(int64_t) override {}
    std::string PeerAddress() const override { return {}; }
    QString ErrorText() const override { return kUnreachable; }
    intptr_t Descriptor() const override { return -1; }
    void Drop() override { end(); }
    void Finish() override { end(); }

private:
    // Deletion is left to the event loop, so an end called from inside one of the socket's own
    // handlers never destroys the running object.
    void end()
    {
        ended_ = true;
        deleteLater();
    }
    bool ended_ = false;
};

class UnreachableServer : public QObject, public ListenServer {
public:
    bool Listen(bool, uint16_t) override { return false; }
    bool Listening() const override { return false; }
    QString ErrorText() const override { return kUnreachable; }
    SocketPtr NextPending() override { return nullptr; }
    void Close() override {}
    void Drop() override { deleteLater(); }
};

class UnreachableReply : public QObject, public HttpReply {
public:
    // Parented to the client's replies_ object, so a reply still held when the client is destroyed
    // goes with it.
    explicit UnreachableReply(QObject* client) : QObject(client)
    {
        later(this, [this] {
            // Finishes with Failed() true and no status; released_ suppresses it after Release, as
            // ended_ does for sockets.
            if (!released_ && OnFinished)
                OnFinished();
        });
    }
    bool HasStatus() const override { return false; }
    int Status() const override { return 0; }
    QByteArray Reason() const override { return {}; }
    std::optional<int64_t> Announced() const override { return std::nullopt; }
    int64_t Available() const override { return 0; }
    QByteArray Read(int64_t) override { return {}; }
    void LimitReadBuffer(int64_t) override {}
    bool Failed() const override { return true; }
    QString ErrorText() const override { return kUnreachable; }
    QObject* Lifetime() override { return this; }
    void Release() override
    {
        released_ = true;
        deleteLater();
    }

private:
    bool released_ = false;
};

class UnreachableClient : public HttpClient {
public:
    HttpReply* Get(const QUrl&) override { return new UnreachableReply(&replies_); }
    HttpReply* PostForm(const QUrl&, const QByteArray&) override { return new UnreachableReply(&replies_); }

private:
    QObject replies_; // they go with the client
};

class Unreachable : public Backend {
public:
    // Each call makes a new object that deletes itself after Drop; LiveSockets still reports 0.
    SocketPtr CreateSocket() override { return SocketPtr(new UnreachableSocket); }
    ServerPtr CreateServer() override { return ServerPtr(new UnreachableServer); }
    std::unique_ptr<HttpClient> CreateHttpClient(bool) override { return std::make_unique<UnreachableClient>(); }
    size_t LiveSockets() const override { return 0; }
};

} // namespace

Backend& UnreachableNetwork()
{
    // One instance for the whole run, so NetworkAvailable can tell it apart by its address.
    static Unreachable backend;
    return backend;
}

} // namespace net
