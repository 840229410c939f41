/*
 * Keeps a socket and a buffer of what it delivered, and hands out CR LF lines from that buffer.
 * Socket callbacks pull bounded pieces into the buffer and tell the owner through OnReadable;
 * faults either mark the peer closed or give the link up with a reason in lost_. Only a later
 * TakeLine or ReadLn turns a loss into OnDisconnected and an exception, so writes and callbacks do
 * not throw. Connect and ReadLn wait in the non-freezing wait and notice through a QPointer that
 * the object was destroyed meanwhile.
 */
#include "common/net/LineConnection.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Text1252.h"

#include "platform/core/NetModule.h"

#include <QPointer>

namespace {

// The Windows Sockets code and text of a socket error, as the players of
// the old clients saw them.
std::pair<int, std::string> socketErrorOf(net::SocketFault fault)
{
    // Every fault without its own case maps to 10053.
    switch (fault) {
    case net::SocketFault::Refused: return {10061, "Connection refused."};
    case net::SocketFault::HostNotFound: return {11001, "Host not found."};
    case net::SocketFault::TimedOut: return {10060, "Connection timed out."};
    case net::SocketFault::Network: return {10051, "Network is unreachable."};
    case net::SocketFault::Access: return {10013, "Permission denied."};
    case net::SocketFault::Resource: return {10055, "No buffer space available."};
    case net::SocketFault::RemoteClosed: return {10054, "Connection reset by peer."};
    default: return {10053, "Software caused connection abort."};
    }
}

} // namespace

LineConnection::LineConnection() = default;

// A first pull takes what the accepted socket already holds, without waiting for a readable
// signal.
LineConnection::LineConnection(net::SocketPtr accepted)
{
    attach(std::move(accepted));
    connected_ = socket_->Connected();
    pull();
}

LineConnection::~LineConnection()
{
    net::Finish(std::move(socket_));
}

void LineConnection::attach(net::SocketPtr socket)
{
    socket_ = std::move(socket);
    // The network layer stops taking data from the system past this; the
    // rest waits there.
    socket_->LimitReadBuffer(int64_t(MaxPending));
    // pull runs before the owner's callback, so the new bytes are already in input_ when the owner
    // calls TakeLine.
    socket_->OnReadable = [this] {
        pull();
        if (OnReadable)
            OnReadable();
    };
    // What still waits is pulled before peerClosed_ is set, so lines sent before the close are
    // taken before it is reported.
    socket_->OnClosed = [this] {
        pull();
        peerClosed_ = true;
        if (OnReadable)
            OnReadable();
    };
    socket_->OnError = [this](net::SocketFault fault) { socketError(fault); };
    // The backlog is checked after each completed write as well as in WriteLn, so a peer that
    // stops reading is given up even when nothing more is written.
    socket_->OnWritten = [this] {
        if (socket_ && size_t(socket_->Unsent()) > MaxPending)
            lose("The peer does not take what is sent.");
    };
}

void LineConnection::socketError(net::SocketFault fault)
{
    // During Connect a fault is only recorded; Connect turns it into the exception.
    if (connecting_) {
        connectFailed_ = true;
        connectError_ = fault;
        return;
    }
    if (!connected_)
        return;
    pull();
    // A reset by the peer counts as an ordinary close, so received lines are still read; any other
    // fault gives the link up with its Windows code.
    if (fault == net::SocketFault::RemoteClosed) {
        peerClosed_ = true;
    } else {
        auto [code, text] = socketErrorOf(fault);
        lostCode_ = code;
        lose(text);
    }
    if (OnReadable)
        OnReadable();
}

void LineConnection::Connect(uint32_t timeoutMs)
{
    // Each Connect starts from a new socket and clears all state of an earlier link, a reported
    // loss included.
    net::Finish(std::move(socket_));
    clearInput();
    connected_ = peerClosed_ = reported_ = connectFailed_ = false;
    lost_.clear();
    lostCode_ = 0;

    attach(net::Network().CreateSocket());
    connecting_ = true;
    // The wait runs timers and events, so this object may be deleted inside it; alive tells
    // afterwards.
    QPointer<LineConnection> alive(this);
    socket_->ConnectTo(platform::toQString(Host), Port);
    // Ends on success, on a recorded fault, on timeout, or when the socket was dropped meanwhile
    // (by Disconnect, say).
    platform::WaitUntil([&] { return !alive || !socket_ || connectFailed_ || socket_->Connected(); }, timeoutMs);
    if (!alive)
        throw platform::ConnectFailed("The connection was closed while it was being made.");
    connecting_ = false;
    if (socket_ && !connectFailed_ && socket_->Connected()) {
        connected_ = true;
        return;
    }
    QString errorText = socket_ ? socket_->ErrorText() : QString();
    socket_.reset();
    if (connectFailed_) {
        // Only these five faults become a SocketError with their Windows code; any other fault
        // becomes ConnectFailed with the socket's own text.
        switch (connectError_) {
        case net::SocketFault::Refused:
        case net::SocketFault::HostNotFound:
        case net::SocketFault::Network:
        case net::SocketFault::Access:
        case net::SocketFault::Resource: {
            auto [code, text] = socketErrorOf(connectError_);
            throw platform::SocketError(code, text);
        }
        default: throw platform::ConnectFailed(platform::from1252QString(errorText));
        }
    }
    // No fault and no connection means the wait ran out, unless the program ended during it.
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
    net::Finish(std::move(socket_));
}

bool LineConnection::WriteLn(const std::string& text)
{
    // Also refuses on a lost link, so nothing is written behind a loss still to be reported.
    if (!connected_ || !socket_ || !lost_.empty() || !socket_->Open())
        return false;
    std::string line;
    line.reserve(text.size() + 2);
    // Removing CR and LF keeps one call one line: "a\r\nb" goes out as "ab\r\n".
    for (char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    line += "\r\n";
    if (socket_->Write(line.data(), int64_t(line.size())) != int64_t(line.size()))
        return false;
    // The check follows the write, so the line that crosses MaxPending is handed to the socket and
    // then the link is given up.
    if (size_t(socket_->Unsent()) > MaxPending) {
        lose("The peer does not take what is sent.");
        return false;
    }
    return true;
}

bool LineConnection::pull()
{
    if (!socket_ || !socket_->Open() || !lost_.empty())
        return false;
    const int64_t available = socket_->Available();
    if (available <= 0)
        return false;
    // Pending counts unread bytes in input_ and those still in the socket. Example: 1,048,000
    // unread and 600 waiting gives 1,048,600, above 1,048,576, so the link is given up.
    if (Pending() > MaxPending) {
        lose("More data arrived than the connection keeps.");
        return false;
    }
    // A bounded piece at a time: a large arrival is taken in steps, each
    // short, as the lines are wanted.
    const size_t at = input_.size();
    // input_ grows by at most PullPiece (65536), then shrinks to what the read returned; a
    // negative result adds nothing.
    input_.resize(at + size_t(std::min<int64_t>(available, int64_t(PullPiece))));
    const int64_t got = socket_->Read(input_.data() + at, int64_t(input_.size() - at));
    input_.resize(at + size_t(std::max<int64_t>(got, 0)));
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
    // Only the first reason is kept; without the socket, pull and WriteLn refuse from here on.
    if (!lost_.empty())
        return;
    lost_ = why;
    clearInput();
    socket_.reset();
}

bool LineConnection::completeLine(std::string& line)
{
    // The search starts at scanned_, so bytes already searched are not searched again.
    const size_t lf = input_.find('\n', scanned_);
    if (lf == std::string::npos) {
        scanned_ = input_.size();
        // With no LF yet, more than MaxLine bytes since head_ give the link up; exactly MaxLine
        // waits for more.
        if (input_.size() - head_ > MaxLine)
            lose("Max line length exceeded.");
        return false;
    }
    // lf - head_ includes a CR before the LF, so at most MaxLine characters may precede it.
    if (lf - head_ > MaxLine) {
        lose("Max line length exceeded.");
        return false;
    }
    // Only a CR right before the LF and inside this line (lf > head_) is dropped.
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
    // State is settled and the reason copied before the notice, since the owner may delete this
    // object inside it; after the notice only the copies are used.
    connected_ = false;
    reported_ = true;
    std::string why = lost_;
    int code = lostCode_;
    socket_.reset();
    if (OnDisconnected) {
        auto notice = OnDisconnected; // may release the window that owns us
        notice();
    }
    // No reason means the peer closed; a code means a socket fault; otherwise one of this class's
    // own limits was crossed.
    if (why.empty())
        throw platform::ConnectionClosed();
    if (code != 0)
        throw platform::SocketError(code, why);
    throw platform::LineLimitExceeded(why);
}

bool LineConnection::TakeLine(std::string& line)
{
    // reportLoss clears connected_, so a read after a reported loss raises this instead of
    // reporting again, and OnDisconnected runs once.
    if (!connected_)
        throw platform::NetError("Not connected.");
    // Alternates taking a line from the buffer and pulling another piece until a line is complete
    // or nothing more is there.
    do {
        if (lost_.empty() && completeLine(line))
            return true;
    } while (pull());
    // No complete line: a loss, a close or a dropped socket is reported now; otherwise the line
    // has not arrived yet.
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
    // The wait ends on anything TakeLine would act on: a loss, a close, an LF past scanned_, an
    // overlong partial line, or bytes waiting in the socket.
    platform::WaitUntil(
        [&] {
            return !alive || !socket_ || !lost_.empty() || peerClosed_ ||
                   input_.find('\n', scanned_) != std::string::npos || input_.size() - head_ > MaxLine ||
                   socket_->Available() > 0;
        },
        timeoutMs);
    // After a deletion or a Disconnect during the wait this returns empty without reading further.
    if (!alive || !connected_)
        return {};
    if (TakeLine(line))
        return line;
    return {};
}

size_t LineConnection::Pending() const
{
    const int64_t waiting = socket_ ? socket_->Available() : 0;
    return input_.size() - head_ + size_t(std::max<int64_t>(waiting, 0));
}

std::string LineConnection::PeerAddress() const
{
    if (!socket_)
        return {};
    return socket_->PeerAddress();
}
