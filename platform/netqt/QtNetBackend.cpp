/*
 * Implements the network interfaces on Qt Network: TCP sockets, listening servers, HTTP replies
 * and an HTTP client, all handed out by one process-wide backend. Each wrapper connects Qt's
 * signals to the interface's callback members through forward, so callers only set callbacks and
 * never see Qt signals. Wrappers are never deleted directly. Drop, Finish and Release first cut
 * the callbacks and then schedule deletion on the event loop. Socket and server wrappers own their
 * Qt objects as children, while a reply wrapper is itself a child of its Qt reply and goes when
 * the reply does.
 */
#include "platform/netqt/QtNetBackend.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace net {
namespace {

// Hands a signal on to the interface's callback, if one is set when it comes.
template <class Sender, class Signal>
void forward(Sender* sender, Signal signal, QObject* owner, const std::function<void()>& callback)
{
    // The lambda keeps a reference to the interface's callback member rather than a copy, so a
    // callback assigned or replaced after the wiring is the one that runs. Owner is the object
    // holding that member, so the connection ends when that object is destroyed.
    QObject::connect(sender, signal, owner, [&callback] {
        if (callback)
            callback();
    });
}

// How long a finished socket waits for its peer to take the rest.
constexpr int kFinishMs = 5000;

constexpr const char* kAccept = "text/html, */*";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Counts QtSocket objects from construction to destruction, connected or not. A dropped or
// finished socket still counts until its deferred deletion actually runs.
size_t liveSockets = 0;

// Every Qt error not listed here, including ones added later, becomes Other.
SocketFault faultOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return SocketFault::Refused;
    case QAbstractSocket::HostNotFoundError: return SocketFault::HostNotFound;
    case QAbstractSocket::SocketTimeoutError: return SocketFault::TimedOut;
    case QAbstractSocket::NetworkError: return SocketFault::Network;
    case QAbstractSocket::SocketAccessError: return SocketFault::Access;
    case QAbstractSocket::SocketResourceError: return SocketFault::Resource;
    case QAbstractSocket::RemoteHostClosedError: return SocketFault::RemoteClosed;
    default: return SocketFault::Other;
    }
}

class QtSocket : public QObject, public StreamSocket {
public:
    // Adopting the Qt socket as a child means deleting this object deletes the socket. It also
    // takes a socket accepted by a server out of the server's ownership.
    explicit QtSocket(QTcpSocket* socket) : socket_(socket)
    {
        ++liveSockets;
        socket->setParent(this);
        forward(socket, &QTcpSocket::connected, this, OnConnected);
        forward(socket, &QTcpSocket::readyRead, this, OnReadable);
        forward(socket, &QTcpSocket::disconnected, this, OnClosed);
        forward(socket, &QTcpSocket::bytesWritten, this, OnWritten);
        // Unlike the other signals this one carries a value, so it is connected directly and
        // translated through faultOf.
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (OnError)
                OnError(faultOf(error));
        });
    }
    ~QtSocket() override { --liveSockets; }

    void ConnectTo(const QString& host, uint16_t port) override { socket_->connectToHost(host, port); }
    bool Connected() const override { return socket_->state() == QAbstractSocket::ConnectedState; }
    bool Open() const override { return socket_->isOpen(); }
    int64_t Available() const override { return socket_->bytesAvailable(); }
    int64_t Read(char* into, int64_t most) override { return socket_->read(into, most); }
    QByteArray ReadAll() override { return socket_->readAll(); }
    int64_t Write(const char* bytes, int64_t size) override { return socket_->write(bytes, size); }
    int64_t Unsent() const override { return socket_->bytesToWrite(); }
    void Flush() override { socket_->flush(); }
    void LimitReadBuffer(int64_t bytes) override { socket_->setReadBufferSize(bytes); }
    std::string PeerAddress() const override { return PlainAddress(socket_->peerAddress()); }
    QString ErrorText() const override { return socket_->errorString(); }
    intptr_t Descriptor() const override { return socket_->socketDescriptor(); }

    // Callbacks are cut before the abort, so any signals the abort raises reach no callback.
    // Deletion waits for the event loop, and the caller must not use the object after this.
    void Drop() override
    {
        silence();
        socket_->abort();
        deleteLater();
    }

    // A socket that is not connected has nothing to hand over and goes at once. Otherwise unsent
    // data is flushed, the object deletes itself when the peer completes the close, and after
    // kFinishMs it is aborted and deleted anyway. The timer is bound to this object, so it never
    // fires once the object is gone.
    void Finish() override
    {
        silence();
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            socket_->abort();
            deleteLater();
            return;
        }
        socket_->flush();
        connect(socket_, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
        socket_->disconnectFromHost();
        QTimer::singleShot(kFinishMs, this, [this] {
            socket_->abort();
            deleteLater();
        });
    }

private:
    // Removes every connection from the Qt socket to this object, including the forwarded
    // callbacks and the error handler.
    void silence() { QObject::disconnect(socket_, nullptr, this, nullptr); }

    QTcpSocket* socket_;
};

class QtServer : public QObject, public ListenServer {
public:
    // The Qt server is a child of this object and is deleted with it.
    QtServer() : server_(new QTcpServer(this))
    {
        forward(server_, &QTcpServer::newConnection, this, OnPending);
    }
    bool Listen(bool loopbackOnly, uint16_t port) override
    {
        return server_->listen(loopbackOnly ? QHostAddress::LocalHost : QHostAddress::Any, port);
    }
    bool Listening() const override { return server_->isListening(); }
    QString ErrorText() const override { return server_->errorString(); }
    // Null when no connection waits. Each accepted socket is wrapped and reparented, so it
    // outlives this server.
    SocketPtr NextPending() override
    {
        QTcpSocket* socket = server_->nextPendingConnection();
        return socket ? SocketPtr(new QtSocket(socket)) : nullptr;
    }
    void Close() override { server_->close(); }
    void Drop() override
    {
        // Cutting the callbacks first means no pending-connection callback runs on a server being
        // torn down.
        QObject::disconnect(server_, nullptr, this, nullptr);
        server_->close();
        deleteLater();
    }

private:
    QTcpServer* server_;
};

class QtReply : public QObject, public HttpReply {
public:
    // Goes with the reply, which goes with its network component.
    explicit QtReply(QNetworkReply* reply) : QObject(reply), reply_(reply)
    {
        forward(reply, &QNetworkReply::metaDataChanged, this, OnHeader);
        forward(reply, &QNetworkReply::readyRead, this, OnReadable);
        forward(reply, &QNetworkReply::finished, this, OnFinished);
    }
    // The status attribute exists only once response headers have arrived, so HasStatus tells
    // whether Status means anything. Before that, Status yields 0.
    bool HasStatus() const override { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }
    int Status() const override { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    QByteArray Reason() const override
    {
        return reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    }
    std::optional<int64_t> Announced() const override
    {
        // An empty result means the response carried no Content-Length header.
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return std::nullopt;
        return length.toLongLong();
    }
    int64_t Available() const override { return reply_->bytesAvailable(); }
    QByteArray Read(int64_t most) override { return reply_->read(most); }
    void LimitReadBuffer(int64_t bytes) override { reply_->setReadBufferSize(bytes); }
    bool Failed() const override { return reply_->error() != QNetworkReply::NoError; }
    QString ErrorText() const override { return reply_->errorString(); }
    // This object serves as a Qt context that is destroyed together with the reply, so connections
    // bound to it end with the reply.
    QObject* Lifetime() override { return this; }
    void Release() override
    {
        // The reply's own wiring to the network layer stays, so that an
        // abort reaches it.
        QObject::disconnect(reply_, nullptr, this, nullptr);
        // Only a reply that is still running without an error is aborted. Deleting the reply later
        // also deletes this object, its child, so nothing may touch the wrapper after Release.
        if (reply_->isRunning() && reply_->error() == QNetworkReply::NoError)
            reply_->abort();
        reply_->deleteLater();
    }

private:
    QNetworkReply* reply_;
};

// The headers, in the order each kind of request has always sent them. The
// body is asked for as the server holds it: no decompression that could
// blow a small transfer up, and the announced length counts the bytes we get.
QNetworkRequest requestFor(const QUrl& address, bool post)
{
    QNetworkRequest request(address);
    if (post)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", kAccept);
    if (post) {
        request.setRawHeader("User-Agent", kUserAgent);
        request.setRawHeader("Accept-Encoding", "identity");
    } else {
        request.setRawHeader("Accept-Encoding", "identity");
        request.setRawHeader("User-Agent", kUserAgent);
    }
    // Redirects come back as their own replies instead of being followed, and responses are never
    // saved to the cache.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

class QtClient : public HttpClient {
public:
    explicit QtClient(bool direct)
    {
        // Without direct, the manager keeps Qt's default proxy handling.
        if (direct)
            manager_.setProxy(QNetworkProxy::NoProxy);
    }
    // Each call makes a new wrapper that stays until Release deletes the Qt reply and, with it,
    // the wrapper.
    HttpReply* Get(const QUrl& address) override { return new QtReply(manager_.get(requestFor(address, false))); }
    HttpReply* PostForm(const QUrl& address, const QByteArray& body) override
    {
        return new QtReply(manager_.post(requestFor(address, true), body));
    }

private:
    QNetworkAccessManager manager_;
};

class QtBackend : public Backend {
public:
    // The new Qt socket has no parent until QtSocket adopts it.
    SocketPtr CreateSocket() override { return SocketPtr(new QtSocket(new QTcpSocket)); }
    ServerPtr CreateServer() override { return ServerPtr(new QtServer); }
    std::unique_ptr<HttpClient> CreateHttpClient(bool direct) override { return std::make_unique<QtClient>(direct); }
    size_t LiveSockets() const override { return liveSockets; }
};

} // namespace

// One backend for the whole process, built on first use.
Backend& QtNetwork()
{
    static QtBackend backend;
    return backend;
}

} // namespace net

std::string PlainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    // toIPv4Address succeeds both for plain IPv4 and for IPv4-mapped IPv6. Rebuilding the address
    // from that 32-bit value prints the dotted form, while any other IPv6 address keeps its own
    // text.
    return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}
