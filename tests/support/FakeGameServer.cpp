/*
 * Runs a loopback TCP server whose accepted sockets become numbered clients. Each client's input
 * is split into lines, which are recorded per client and overall, relayed to a paired client if
 * one is set, and passed to onLine. Sends, closes and resets all check isOpen first, so calls on a
 * closed or unknown client do nothing. The wait helpers pump the real event loop until a condition
 * holds or real time runs out.
 */
#include "tests/support/FakeGameServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/socket.h>

namespace support {
namespace {

// Processes events in slices of up to 5 ms and checks done before each slice, so a condition that
// already holds returns at once.
bool pumpUntil(const std::function<bool()>& done, int realMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > realMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

FakeGameServer::FakeGameServer() : server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() reads back.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

FakeGameServer::~FakeGameServer()
{
    // The owner of the callbacks may already be half gone.
    onLine = nullptr;
    onConnect = nullptr;
    onDisconnect = nullptr;
    for (auto& c : clients_)
        if (c->socket)
            c->socket->abort();
}

uint16_t FakeGameServer::port() const { return server_->serverPort(); }

std::string FakeGameServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

void FakeGameServer::accept()
{
    // One signal may stand for several queued connections, so all of them are taken.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // The index is the client's position in clients_, captured by its handlers; clients are
        // held by pointer and never removed, so the index stays valid.
        int index = int(clients_.size());
        auto client = std::make_unique<Client>();
        client->socket = socket;
        socket->setParent(this);
        // Each line goes out at once: the virtual clock leaves the system no
        // real time to wait for the peer's delayed acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        clients_.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, index] { read(index); });
        connect(socket, &QTcpSocket::disconnected, this, [this, index] {
            // Reads what is left before marking the client closed, so lines sent just before the
            // close are still recorded.
            read(index);
            clients_[size_t(index)]->open = false;
            if (onDisconnect)
                onDisconnect(index);
        });
        // The greeting goes out before onConnect runs, so a script's first line follows it.
        if (!greeting.empty())
            sendLine(index, greeting);
        if (onConnect)
            onConnect(index);
    }
}

void FakeGameServer::read(int index)
{
    Client& c = *clients_[size_t(index)];
    if (!c.socket || !c.socket->isOpen())
        return;
    QByteArray data = c.socket->readAll();
    c.partial.append(data.constData(), size_t(data.size()));
    size_t lf;
    // For example, partial "A\r\nB" yields line "A" and keeps "B" for the next read; only one
    // trailing CR is removed, so "A\r\r\n" yields "A\r".
    while ((lf = c.partial.find('\n')) != std::string::npos) {
        std::string line = c.partial.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        c.partial.erase(0, lf + 1);
        c.lines.push_back(line);
        all_.push_back(line);
        if (c.relayTo >= 0)
            sendLine(c.relayTo, line);
        if (onLine)
            onLine(index, line);
    }
}

bool FakeGameServer::isOpen(int client) const
{
    return client >= 0 && client < clientCount() && clients_[size_t(client)]->open &&
           clients_[size_t(client)]->socket;
}

const std::vector<std::string>& FakeGameServer::received(int client) const
{
    // A client index out of range gets a shared empty list rather than an error.
    static const std::vector<std::string> none;
    if (client < 0 || client >= clientCount())
        return none;
    return clients_[size_t(client)]->lines;
}

void FakeGameServer::sendLine(int client, const std::string& line, const std::string& ending)
{
    sendRaw(client, QByteArray::fromStdString(line + ending));
}

void FakeGameServer::sendRaw(int client, const QByteArray& bytes)
{
    if (!isOpen(client))
        return;
    QTcpSocket* socket = clients_[size_t(client)]->socket;
    socket->write(bytes);
    socket->flush();
}

void FakeGameServer::sendSplit(int client, const QByteArray& bytes, int at)
{
    sendRaw(client, bytes.left(at));
    // Up to about 25 ms of event processing separates the two writes.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sendRaw(client, bytes.mid(at));
}

void FakeGameServer::close(int client)
{
    if (!isOpen(client))
        return;
    // open stays true until the disconnected signal arrives.
    clients_[size_t(client)]->socket->disconnectFromHost();
}

void FakeGameServer::reset(int client)
{
    if (!isOpen(client))
        return;
    QTcpSocket* socket = clients_[size_t(client)]->socket;
    // A zero linger time makes the close a reset.
    struct linger hard {1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
    // Marked closed right away, so sends after a reset do nothing even before any disconnected
    // handler runs.
    clients_[size_t(client)]->open = false;
}

void FakeGameServer::stopListening() { server_->close(); }

void FakeGameServer::relay(int a, int b)
{
    // Both indices must name existing clients, since they are used without a bounds check.
    clients_[size_t(a)]->relayTo = b;
    clients_[size_t(b)]->relayTo = a;
}

void FakeGameServer::every(uint32_t ms, std::function<void()> f)
{
    auto timer = std::make_unique<platform::Timer>(ms);
    timer->OnTimer = std::move(f);
    timer->setEnabled(true);
    // The timers are owned by the server and keep running until it is destroyed.
    timers_.push_back(std::move(timer));
}

bool FakeGameServer::waitForClients(int count, int realMs)
{
    return pumpUntil([&] { return clientCount() >= count; }, realMs);
}

bool FakeGameServer::waitForLines(int client, size_t count, int realMs)
{
    return pumpUntil([&] { return received(client).size() >= count; }, realMs);
}

bool FakeGameServer::waitForClose(int client, int realMs)
{
    return pumpUntil([&] { return !isOpen(client); }, realMs);
}

} // namespace support
