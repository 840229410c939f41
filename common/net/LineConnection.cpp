#include "common/net/LineConnection.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Text1252.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The Windows Sockets code and text of a socket error, as the players of
// the old clients saw them.
std::pair<int, std::string> socketErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return {10061, "Connection refused."};
    case QAbstractSocket::HostNotFoundError: return {11001, "Host not found."};
    case QAbstractSocket::SocketTimeoutError: return {10060, "Connection timed out."};
    case QAbstractSocket::NetworkError: return {10051, "Network is unreachable."};
    case QAbstractSocket::SocketAccessError: return {10013, "Permission denied."};
    case QAbstractSocket::SocketResourceError: return {10055, "No buffer space available."};
    case QAbstractSocket::RemoteHostClosedError: return {10054, "Connection reset by peer."};
    default: return {10053, "Software caused connection abort."};
    }
}

// A socket we are done with finishes sending what was written, then goes.
void closeGracefully(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->disconnect();
    socket->setParent(nullptr);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->flush();
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    // A peer that never takes the rest does not keep the socket for ever.
    QTimer::singleShot(5000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void dropAtOnce(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

} // namespace

std::string PlainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

LineConnection::LineConnection() = default;

LineConnection::LineConnection(QTcpSocket* accepted)
{
    attach(accepted);
    connected_ = accepted->state() == QAbstractSocket::ConnectedState;
    pull();
}

LineConnection::~LineConnection()
{
    closeGracefully(socket_);
}

void LineConnection::attach(QTcpSocket* socket)
{
    socket_ = socket;
    socket->setParent(this);
    // Qt stops taking data from the system past this; the rest waits there.
    socket->setReadBufferSize(qint64(MaxPending));
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        pull();
        if (OnReadable)
            OnReadable();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        pull();
        peerClosed_ = true;
        if (OnReadable)
            OnReadable();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, &LineConnection::socketError);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_ && size_t(socket_->bytesToWrite()) > MaxPending)
            lose("The peer does not take what is sent.");
    });
}

void LineConnection::socketError(QAbstractSocket::SocketError error)
{
    if (connecting_) {
        connectFailed_ = true;
        connectError_ = error;
        return;
    }
    if (!connected_)
        return;
    pull();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        peerClosed_ = true;
    } else {
        auto [code, text] = socketErrorOf(error);
        lostCode_ = code;
        lose(text);
    }
    if (OnReadable)
        OnReadable();
}

void LineConnection::Connect(uint32_t timeoutMs)
{
    closeGracefully(socket_);
    socket_ = nullptr;
    clearInput();
    connected_ = peerClosed_ = reported_ = connectFailed_ = false;
    lost_.clear();
    lostCode_ = 0;

    auto* socket = new QTcpSocket;
    attach(socket);
    connecting_ = true;
    QPointer<LineConnection> alive(this);
    socket->connectToHost(platform::toQString(Host), Port);
    platform::WaitUntil(
        [&] {
            return !alive || !socket_ || connectFailed_ || socket_->state() == QAbstractSocket::ConnectedState;
        },
        timeoutMs);
    if (!alive)
        throw platform::ConnectFailed("The connection was closed while it was being made.");
    connecting_ = false;
    if (socket_ && !connectFailed_ && socket_->state() == QAbstractSocket::ConnectedState) {
        connected_ = true;
        return;
    }
    QString errorText = socket_ ? socket_->errorString() : QString();
    QPointer<QTcpSocket> old = socket_;
    socket_ = nullptr;
    dropAtOnce(old);
    if (connectFailed_) {
        switch (connectError_) {
        case QAbstractSocket::ConnectionRefusedError:
        case QAbstractSocket::HostNotFoundError:
        case QAbstractSocket::NetworkError:
        case QAbstractSocket::SocketAccessError:
        case QAbstractSocket::SocketResourceError: {
            auto [code, text] = socketErrorOf(connectError_);
            throw platform::SocketError(code, text);
        }
        default: throw platform::ConnectFailed(platform::from1252QString(errorText));
        }
    }
    if (platform::applicationTerminated())
        throw platform::ConnectFailed("The program is ending.");
    throw platform::ConnectTimeout();
}

bool LineConnection::Connected() const
{
    return connected_;
}

void LineConnection::Disconnect()
{
    connected_ = false;
    connecting_ = false;
    QPointer<QTcpSocket> old = socket_;
    socket_ = nullptr;
    closeGracefully(old);
}

bool LineConnection::WriteLn(const std::string& text)
{
    if (!connected_ || !socket_ || !lost_.empty() || !socket_->isOpen())
        return false;
    std::string line;
    line.reserve(text.size() + 2);
    for (char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    line += "\r\n";
    if (socket_->write(line.data(), qint64(line.size())) != qint64(line.size()))
        return false;
    if (size_t(socket_->bytesToWrite()) > MaxPending) {
        lose("The peer does not take what is sent.");
        return false;
    }
    return true;
}

bool LineConnection::pull()
{
    if (!socket_ || !socket_->isOpen() || !lost_.empty())
        return false;
    const qint64 available = socket_->bytesAvailable();
    if (available <= 0)
        return false;
    if (Pending() > MaxPending) {
        lose("More data arrived than the connection keeps.");
        return false;
    }
    // A bounded piece at a time: a large arrival is taken in steps, each
    // short, as the lines are wanted.
    const size_t at = input_.size();
    input_.resize(at + size_t(std::min<qint64>(available, qint64(PullPiece))));
    const qint64 got = socket_->read(input_.data() + at, qint64(input_.size() - at));
    input_.resize(at + size_t(std::max<qint64>(got, 0)));
    return got > 0;
}

void LineConnection::clearInput()
{
    input_.clear();
    head_ = 0;
    scanned_ = 0;
}

void LineConnection::lose(const std::string& why)
{
    if (!lost_.empty())
        return;
    lost_ = why;
    clearInput();
    QPointer<QTcpSocket> old = socket_;
    socket_ = nullptr;
    dropAtOnce(old);
}

bool LineConnection::completeLine(std::string& line)
{
    const size_t lf = input_.find('\n', scanned_);
    if (lf == std::string::npos) {
        scanned_ = input_.size();
        if (input_.size() - head_ > MaxLine)
            lose("Max line length exceeded.");
        return false;
    }
    if (lf - head_ > MaxLine) {
        lose("Max line length exceeded.");
        return false;
    }
    const size_t end = lf > head_ && input_[lf - 1] == '\r' ? lf - 1 : lf;
    line.assign(input_, head_, end - head_);
    head_ = scanned_ = lf + 1;
    // The taken front goes once it is at least as long as what is left: each
    // byte is moved a bounded number of times.
    if (head_ == input_.size()) {
        clearInput();
    } else if (head_ >= input_.size() - head_) {
        input_.erase(0, head_);
        head_ = scanned_ = 0;
    }
    return true;
}

void LineConnection::reportLoss()
{
    connected_ = false;
    reported_ = true;
    std::string why = lost_;
    int code = lostCode_;
    QPointer<QTcpSocket> old = socket_;
    socket_ = nullptr;
    dropAtOnce(old);
    if (OnDisconnected) {
        auto notice = OnDisconnected; // may release the window that owns us
        notice();
    }
    if (why.empty())
        throw platform::ConnectionClosed();
    if (code != 0)
        throw platform::SocketError(code, why);
    throw platform::LineLimitExceeded(why);
}

bool LineConnection::TakeLine(std::string& line)
{
    if (!connected_)
        throw platform::NetError("Not connected.");
    do {
        if (lost_.empty() && completeLine(line))
            return true;
    } while (pull());
    if (!lost_.empty() || peerClosed_ || !socket_)
        reportLoss();
    return false;
}

std::string LineConnection::ReadLn(uint32_t timeoutMs)
{
    std::string line;
    if (TakeLine(line))
        return line;
    QPointer<LineConnection> alive(this);
    platform::WaitUntil(
        [&] {
            return !alive || !socket_ || !lost_.empty() || peerClosed_ ||
                   input_.find('\n', scanned_) != std::string::npos || input_.size() - head_ > MaxLine ||
                   socket_->bytesAvailable() > 0;
        },
        timeoutMs);
    if (!alive || !connected_)
        return {};
    if (TakeLine(line))
        return line;
    return {};
}

size_t LineConnection::Pending() const
{
    const qint64 waiting = socket_ ? socket_->bytesAvailable() : 0;
    return input_.size() - head_ + size_t(std::max<qint64>(waiting, 0));
}

std::string LineConnection::PeerAddress() const
{
    if (!socket_)
        return {};
    return PlainAddress(socket_->peerAddress());
}
