/*
 * Serves one HTTP request per loopback connection. read() gathers bytes until the headers and the
 * announced body are in, records the request, and takes its reply from an exact-target route, then
 * from the handler, and otherwise answers 404. answer() writes the status line and headers, after
 * a delay on the program clock if one is set. pump() then sends the body in chunks as the socket
 * drains, so a reply can be cut short, stalled, left silent or closed unanswered.
 */
#include "tests/support/FakeHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cctype>

namespace support {

// The state lives in connections_ for the server's lifetime, because the socket handlers and the
// delay timer capture its address.
struct FakeHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray input;
    bool answered = false;
    bool started = false;
    Reply reply;
    int64_t bodySize = 0;
    int64_t bodySent = 0;
    std::unique_ptr<platform::Timer> delay;
};

namespace {

// A request larger than this is dropped with its connection.
constexpr int kMaxRequest = 16 << 20;
constexpr int64_t kChunk = 64 << 10;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

// Header names match regardless of case; the first match wins, and a missing header gives an empty
// string.
std::string FakeHttpServer::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name))
            return value;
    return {};
}

FakeHttpServer::FakeHttpServer() : server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

FakeHttpServer::~FakeHttpServer()
{
    for (auto& c : connections_)
        if (c->socket)
            c->socket->abort();
}

uint16_t FakeHttpServer::port() const { return server_->serverPort(); }

std::string FakeHttpServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

void FakeHttpServer::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        socket->setParent(this);
        Connection* raw = c.get();
        connections_.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { read(*raw); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { pump(*raw); });
    }
}

void FakeHttpServer::read(Connection& c)
{
    if (!c.socket || c.answered)
        return;
    c.input += c.socket->readAll();
    if (c.input.size() > kMaxRequest) {
        c.socket->abort();
        return;
    }
    // Returns early until the blank line that ends the headers has arrived.
    int end = c.input.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    // Lines are split on LF and then trimmed, which also removes the CR of each CRLF.
    QList<QByteArray> lines = c.input.left(end).split('\n');
    QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0).toStdString();
    request.target = first.value(1).toStdString();
    int64_t length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        std::string key = line.left(colon).trimmed().toStdString();
        std::string value = line.mid(colon + 1).trimmed().toStdString();
        if (lower(key) == "content-length")
            length = std::stoll(value);
        request.headers.emplace_back(key, value);
    }
    // The whole body must arrive too: with end at 100 and Content-Length 20, at least 124 bytes
    // are needed.
    if (c.input.size() < end + 4 + length)
        return;
    request.body = c.input.mid(end + 4, int(length));
    request.raw = c.input.left(end + 4 + int(length));
    c.answered = true;
    requests_.push_back(request);

    // Routes match the target exactly as it was sent, query string included.
    auto route = routes.find(request.target);
    if (route != routes.end())
        c.reply = route->second;
    else if (handler)
        c.reply = handler(request);
    else
        c.reply.status = 404, c.reply.reason = "Not Found", c.reply.body = "Not Found";

    if (c.reply.delayMs > 0) {
        c.delay = std::make_unique<platform::Timer>(c.reply.delayMs);
        Connection* raw = &c;
        c.delay->OnTimer = [this, raw] {
            // The timer disables itself inside its own callback, so the delayed answer runs only
            // once.
            raw->delay->setEnabled(false);
            answer(*raw);
        };
        c.delay->setEnabled(true);
    } else {
        answer(c);
    }
}

void FakeHttpServer::answer(Connection& c)
{
    // A silent reply leaves started false, so pump never writes and the connection stays open with
    // no answer.
    if (!c.socket || c.reply.silent)
        return;
    c.started = true;
    if (c.reply.closeWithoutReply) {
        c.socket->disconnectFromHost();
        return;
    }
    const Reply& r = c.reply;
    c.bodySize = r.generatedSize >= 0 ? r.generatedSize : r.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " " + QByteArray::fromStdString(r.reason) + "\r\n";
    // An announcedLength of -1 announces the true size; any other negative value leaves out
    // Content-Length, and a non-negative one may differ from what is actually sent.
    int64_t announced = r.announcedLength == -1 ? c.bodySize : r.announcedLength;
    if (announced >= 0)
        head += "Content-Length: " + QByteArray::number(qlonglong(announced)) + "\r\n";
    for (const auto& [key, value] : r.headers)
        head += QByteArray::fromStdString(key + ": " + value + "\r\n");
    head += "Connection: close\r\n\r\n";
    c.socket->write(head);
    pump(c);
}

void FakeHttpServer::pump(Connection& c)
{
    if (!c.socket || !c.started || c.reply.closeWithoutReply)
        return;
    const Reply& r = c.reply;
    // For example, a 1000-byte body with closeAfter 300 sends 300 bytes and closes; with
    // stallAfter 300 it sends 300 bytes and keeps the connection open.
    int64_t limit = r.closeAfter >= 0 ? std::min(r.closeAfter, c.bodySize) : c.bodySize;
    if (r.stallAfter >= 0)
        limit = std::min(limit, r.stallAfter);
    // Keeps a little in the socket's buffer, so large bodies never sit in memory.
    while (c.bodySent < limit && c.socket->bytesToWrite() < 4 * kChunk) {
        int64_t n = std::min(kChunk, limit - c.bodySent);
        if (r.generatedSize >= 0) {
            static const QByteArray pattern = [] {
                // The 251 extra bytes keep any start offset of up to 250, plus a full chunk,
                // inside the buffer.
                QByteArray p(int(kChunk + 251), Qt::Uninitialized);
                for (int i = 0; i < p.size(); ++i)
                    p[i] = patternByte(i);
                return p;
            }();
            c.socket->write(pattern.constData() + c.bodySent % 251, n);
            sent_ += n;
        } else {
            c.socket->write(r.body.mid(int(c.bodySent), int(n)));
        }
        c.bodySent += n;
    }
    // pump runs again on every bytesWritten, so the close is requested only while the socket is
    // still connected.
    if (c.bodySent >= limit && r.stallAfter < 0 && c.socket->state() == QAbstractSocket::ConnectedState)
        c.socket->disconnectFromHost();
}

// Waits in real time, processing events in 5 ms slices; returns false if realMs passed before
// count requests were recorded.
bool FakeHttpServer::waitForRequests(size_t count, int realMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (requests_.size() < count) {
        if (elapsed.elapsed() > realMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace support
