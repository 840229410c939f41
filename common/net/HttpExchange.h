#pragma once
// One HTTP exchange with the web host or the update host, always within
// bounds: the headers the game has always sent, no redirect followed, the
// caller's status rule judged as soon as the status arrives, a size cap, a
// time-out without progress and one for the whole answer. Every wait is the
// program's one non-freezing wait (timers, clicks and sockets go on
// meanwhile), so the caller checks after it that its window is still there.
// Each caller turns a failure into its own text.
#include "common/files/HostSettings.h"
#include "platform/netapi/NetSockets.h"

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

// "http://" host:port, then the path's bytes (each byte that a path cannot
// carry as it is percent-encoded; "/", "!" and the like stay), then "?" and
// the query when there is one.
QUrl HttpAddress(const HostAndPort& host, const std::string& path, const std::string& query = {});

class HttpExchange {
public:
    struct Limits {
        // The most of the body that is taken.
        int64_t maxBytes = 0;
        // More than maxBytes: keep the first maxBytes and end the transfer
        // (otherwise that is a failure, and so is a larger announced length).
        bool cutAtCap = false;
        // No byte for this long ends the exchange (0: no such limit).
        uint32_t stallMs = 0;
        // The whole answer within this time (0: no such limit).
        uint32_t totalMs = 0;
        // Which status the caller takes; any other ends the exchange at once.
        std::function<bool(int status)> acceptStatus;
    };

    // The first thing that went wrong.
    enum class Failure {
        None,
        Refused,           // a status the caller does not take (redirects too)
        AnnouncedTooLarge, // a length above the cap was announced
        TooLarge,          // more than the cap came
        NotStored,         // the caller's store refused a piece
        Stalled,           // nothing came for stallMs
        TimedOut,          // no whole answer within totalMs
        Abandoned,         // the program is ending, or the network component went away
        Truncated,         // less came than was announced
        NetworkError,      // the network layer failed (no connection, a reset, ...)
        NoAnswer,          // the server sent no status
    };

    struct Outcome {
        Failure failure = Failure::None;
        int status = 0;     // 0 when none came
        std::string reason; // the status line's reason: printable ASCII only, at most 80 characters
        int64_t announced = -1;
        int64_t received = 0;
        bool cutOff = false;      // the cap ended the body early (cutAtCap)
        std::string storeError;   // what the store said
        std::string networkError; // what the network layer said, when it failed
        bool ok() const { return failure == Failure::None; }
    };

    // Takes each piece of the body as it arrives; returns an error text, empty
    // when it went well.
    using Store = std::function<std::string(const QByteArray& piece)>;

    explicit HttpExchange(net::HttpClient& network) : network_(network) {}

    Outcome Get(const QUrl& address, const Limits& limits, const Store& store);
    // The body as "application/x-www-form-urlencoded".
    Outcome PostForm(const QUrl& address, const QByteArray& body, const Limits& limits, const Store& store);

    // Of the exchange that runs or ran last: bytes of the body so far, and
    // the length the server announced (-1 when it announced none).
    int64_t Received() const { return received_; }
    int64_t Announced() const { return announced_; }

private:
    Outcome run(bool post, const QUrl& address, const QByteArray& body, const Limits& limits, const Store& store);

    net::HttpClient& network_;
    int64_t received_ = 0;
    int64_t announced_ = -1;
};
