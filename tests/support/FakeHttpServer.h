#pragma once
// A web server on loopback for the tests: it records every request raw and
// answers from routes or a handler, with a status, a body, a delay on the
// program's clock, a close instead of an answer, a close in the middle of
// the body, or a body too large to hold (made as it is sent).
#include "platform/core/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace support {

class FakeHttpServer : public QObject {
public:
    struct Request {
        std::string method;
        std::string target; // path and query, as sent
        std::vector<std::pair<std::string, std::string>> headers;
        QByteArray body;
        QByteArray raw; // the request line, the headers and the body as received
        // The first header of that name (any case); empty when none.
        std::string header(const std::string& name) const;
    };

    struct Reply {
        int status = 200;
        std::string reason = "OK";
        QByteArray body;
        std::vector<std::pair<std::string, std::string>> headers;
        // A body made while it is sent: this many bytes of a repeating pattern
        // (0 to 255) in place of `body`.
        int64_t generatedSize = -1;
        // The Content-Length sent: -1 the body's own size; -2 none (the body
        // ends with the close).
        int64_t announcedLength = -1;
        // Close after this many bytes of the body (a server that hangs up).
        int64_t closeAfter = -1;
        // Stops sending after this many bytes of the body and keeps the
        // connection open (a server that stalls in the middle).
        int64_t stallAfter = -1;
        // Waits this long on the program's clock before answering.
        uint32_t delayMs = 0;
        // Never answers and keeps the connection open.
        bool silent = false;
        // Closes the connection without an answer.
        bool closeWithoutReply = false;
    };

    FakeHttpServer();
    ~FakeHttpServer() override;

    uint16_t port() const;
    // "127.0.0.1:<port>", as Brimfall.ini's hosts take it.
    std::string address() const;

    // Answers by exact target first, then the handler; else 404.
    std::map<std::string, Reply> routes;
    std::function<Reply(const Request&)> handler;

    const std::vector<Request>& requests() const { return requests_; }
    // Bytes of generated bodies sent so far (benchmarks).
    int64_t bytesSent() const { return sent_; }

    bool waitForRequests(size_t count, int realMs = 3000);

    // The byte at offset of a generated body.
    static char patternByte(int64_t offset) { return char(offset % 251); }

private:
    struct Connection;
    void accept();
    void read(Connection& c);
    void answer(Connection& c);
    void start(Connection& c);
    void pump(Connection& c);

    QTcpServer* server_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Request> requests_;
    int64_t sent_ = 0;
};

} // namespace support
