#pragma once
// A game server on loopback for the tests (it also stands in for a match
// host or a hostile peer): it listens on a port the system chooses, greets
// when told to, answers from a script, and records every line it receives.
// Clients are numbered from 0 in the order they were accepted.
#include "platform/core/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace support {

class FakeGameServer : public QObject {
public:
    FakeGameServer();
    ~FakeGameServer() override;

    uint16_t port() const;
    // "127.0.0.1:<port>", as Brimfall.ini's GameServerHost takes it.
    std::string address() const;

    // Sent to each client as soon as it is accepted; empty: a silent accept.
    std::string greeting;
    // Each complete line a client sent, without its CR LF; may answer.
    std::function<void(int client, const std::string& line)> onLine;
    std::function<void(int client)> onConnect;
    std::function<void(int client)> onDisconnect;

    int clientCount() const { return int(clients_.size()); }
    bool isOpen(int client) const;
    const std::vector<std::string>& received(int client) const;
    // Every line of every client, in the order they arrived.
    const std::vector<std::string>& allReceived() const { return all_; }

    // The line and its ending ("\r\n", or "\n", "\r\r\n", "" to test endings).
    void sendLine(int client, const std::string& line, const std::string& ending = "\r\n");
    void sendRaw(int client, const QByteArray& bytes);
    // The bytes in two writes, the first `at` bytes first, with rounds of the
    // event loop between them so the client sees them apart.
    void sendSplit(int client, const QByteArray& bytes, int at);
    // An orderly close after what was written; an abortive one (reset).
    void close(int client);
    void reset(int client);
    // New connections are refused from now on. The port is free again and
    // another process may take it: for a refused connect use RefusingPort
    // (DeadPorts.h).
    void stopListening();
    // Lines of a go to b and lines of b go to a (onLine still sees them).
    void relay(int a, int b);

    // Runs f every ms on the program's clock (the virtual one in tests).
    void every(uint32_t ms, std::function<void()> f);

    // Real-time waits for loopback traffic: false when realMs passed first.
    bool waitForClients(int count, int realMs = 3000);
    bool waitForLines(int client, size_t count, int realMs = 3000);
    bool waitForClose(int client, int realMs = 3000);

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        std::string partial;
        std::vector<std::string> lines;
        int relayTo = -1;
        bool open = true;
    };
    void accept();
    void read(int client);

    QTcpServer* server_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::string> all_;
    std::vector<std::unique_ptr<platform::Timer>> timers_;
};

} // namespace support
