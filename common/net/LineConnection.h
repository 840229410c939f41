#pragma once
// A line connection: a TCP link that carries lines of 8-bit text, each
// ended by CR LF. The game server's clients, the local match's guest and
// host, the high-score upload and Updater all talk through it.
//
// Every peer is untrusted: a line may hold at most MaxLine characters
// before its LF (a CR included), and at most MaxPending bytes wait in
// either direction; more than that gives the link up. Lines that had fully
// arrived before the peer closed are still read, in order, before the close
// is reported.
#include "platform/netapi/NetSockets.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

class LineConnection : public QObject {
public:
    static constexpr size_t MaxLine = 16384;
    static constexpr size_t MaxPending = size_t(1) << 20;
    // What arrived is taken in pieces of at most this many bytes.
    static constexpr size_t PullPiece = size_t(64) << 10;

    LineConnection();
    // Takes over a connection that a server accepted.
    explicit LineConnection(net::SocketPtr accepted);
    ~LineConnection() override;
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

    // Where Connect goes: a host name or an address, and the port.
    std::string Host;
    uint16_t Port = 0;

    // Connects within timeoutMs, in the program's one non-freezing wait
    // (timers, clicks and sockets go on meanwhile). Raises
    // platform::ConnectTimeout, platform::SocketError (refused 10061, host
    // not found 11001, ...) or platform::ConnectFailed. After it returns the
    // caller checks that its window and game are still there.
    void Connect(uint32_t timeoutMs);
    // From a successful connect until Disconnect or until a read found the
    // link closed or given up.
    bool Connected() const;
    // The peer has closed: nothing more arrives, though lines that came
    // before may still wait to be read.
    bool PeerClosed() const { return peerClosed_; }
    // Closes the link; nothing more is sent or read. No notice follows.
    void Disconnect();

    // The text, with any CR or LF inside it removed, then CR LF, in one
    // write. Writes nothing while not connected. Output that piles up past
    // MaxPending gives the link up (the next read reports it). False when
    // the line did not go out on a standing link (the peer closed, say): a
    // writer that must hear of a dropped link looks, the others need not.
    bool WriteLn(const std::string& text);

    // The next line, without its LF and a CR right before it. The empty text
    // when no complete line arrives within timeoutMs (what did arrive is
    // kept); the wait is the non-freezing one. Once the peer closed and no
    // complete line is left, or the link was given up, the read raises a
    // platform::NetError (ConnectionClosed, LineLimitExceeded, SocketError),
    // after OnDisconnected has run, and the connection is no longer connected.
    std::string ReadLn(uint32_t timeoutMs = 10);
    // The same without waiting: true with a complete line, false when none
    // has arrived yet. Raises as ReadLn.
    bool TakeLine(std::string& line);

    // Runs when new data arrived or the peer closed: a reader that does not
    // poll takes its lines here with TakeLine (the close, too, is found that way).
    std::function<void()> OnReadable;
    // Runs once, when a read finds the link closed or given up.
    std::function<void()> OnDisconnected;

    // The peer's address as text ("127.0.0.1"; IPv4 also when it came
    // mapped into IPv6); empty when not connected.
    std::string PeerAddress() const;
    // Bytes received and not read yet (for tests and benchmarks).
    size_t Pending() const;

private:
    void attach(net::SocketPtr socket);
    void socketError(net::SocketFault fault);
    // Takes a piece of what has arrived; false when nothing was there.
    bool pull();
    void lose(const std::string& why);
    [[noreturn]] void reportLoss();
    bool completeLine(std::string& line);
    void clearInput();

    net::SocketPtr socket_;
    // What arrived; lines are taken from head_ on, and the taken front goes
    // in bulk, so taking lines costs time in proportion to their bytes.
    std::string input_;
    size_t head_ = 0;
    size_t scanned_ = 0; // input_ from head_ up to here holds no LF
    bool connected_ = false;
    bool connecting_ = false;
    bool connectFailed_ = false;
    net::SocketFault connectError_ = net::SocketFault::Other;
    bool peerClosed_ = false;
    std::string lost_;   // why the link was given up; empty while it is not
    int lostCode_ = 0;   // the socket error code when a socket error lost it
    bool reported_ = false;
};
