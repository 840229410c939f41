#pragma once
// Hand-made peers of the lobby on loopback, for the tests with and without
// windows: a raw guest and a raw host that speak the lobby's texts by hand,
// and the waits on the virtual clock they use.
#include "tests/support/CoreSupport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <string>
#include <sys/socket.h>

inline uint16_t freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool waitFor(const std::function<bool()>& done, uint32_t virtualMs = 30000)
{
    return support::clock().waitUntil(done, virtualMs);
}

// Keeps what a hand-made peer's socket receives for virtualMs of the clock.
inline void gather(const QPointer<QTcpSocket>& from, std::string& into, uint32_t virtualMs)
{
    waitFor([&] {
        if (from)
            into += from->readAll().toStdString();
        return false;
    }, virtualMs);
}

// A peer that speaks the lobby's raw texts (and later lines) by hand.
struct RawPeer {
    QTcpSocket lobby;
    std::string heard;

    bool connectLobby(uint16_t port)
    {
        lobby.connectToHost(QHostAddress::LocalHost, port);
        return support::clock().pumpUntil([&] { return lobby.state() == QAbstractSocket::ConnectedState; });
    }
    // What the lobby sent so far, after waiting for it.
    std::string hear(size_t atLeast)
    {
        support::clock().pumpUntil([&] {
            heard += lobby.readAll().toStdString();
            return heard.size() >= atLeast;
        });
        return heard;
    }
    void say(const std::string& text)
    {
        lobby.write(text.data(), qint64(text.size()));
        lobby.flush();
    }
};

// An abortive close: a zero linger time makes the close a reset.
inline void resetSocket(QTcpSocket& socket)
{
    struct linger hard {1, 0};
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket.abort();
}

// A host made by hand: it listens on the test's port and says what it is told.
struct RawHost {
    QTcpServer server;
    QPointer<QTcpSocket> guest;
    std::string heard;
    explicit RawHost(uint16_t port)
    {
        server.listen(QHostAddress::LocalHost, port);
        // The first connection is the lobby's; later ones stay unanswered.
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            if (!guest)
                guest = socket;
        });
    }
    bool waitForGuest()
    {
        return support::clock().pumpUntil([this] {
            return guest != nullptr && guest->state() == QAbstractSocket::ConnectedState;
        });
    }
    void say(const std::string& text)
    {
        guest->write(text.data(), qint64(text.size()));
        guest->flush();
    }
    void listen(uint32_t virtualMs) { gather(guest, heard, virtualMs); }
};
