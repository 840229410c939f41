/*
 * Runs one GET or form POST through the network component and drives it to its end with a loop of
 * waits. Callbacks on the reply judge the header once, hand body pieces to the caller's store and
 * mark the finish, while the loop enforces the stall and total limits. A Done guard releases the
 * reply on every return while the component still exists. The first failure recorded wins; the
 * closing checks turn a quiet end into Truncated, NetworkError or NoAnswer.
 */
#include "common/net/HttpExchange.h"

#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Text1252.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace {

// What the network layer may hold for us before we take it.
constexpr qint64 kReadBuffer = 256 << 10;

// Besides letters, digits and "-._~", what a path carries as it is.
constexpr const char* kKeptInPath = "!$&'()*+,;=:@/";

// Shown as it came, but only what a status line holds.
std::string printableReason(const QByteArray& reason)
{
    // Keeps only bytes 0x20 to 0x7E of the first 80 and drops the rest, so a reason holding tabs
    // loses only the tabs.
    std::string text;
    for (char c : reason.left(80))
        if (c >= 0x20 && c < 0x7F)
            text += c;
    return text;
}

} // namespace

QUrl HttpAddress(const HostAndPort& host, const std::string& path, const std::string& query)
{
    QUrl url;
    url.setScheme("http");
    url.setHost(QString::fromStdString(host.host));
    url.setPort(host.port);
    // The path's bytes are percent-encoded before QUrl sees them, all but letters, digits, "-._~"
    // and kKeptInPath; a space becomes %20.
    url.setPath(QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding(kKeptInPath)),
                QUrl::StrictMode);
    if (!query.empty())
        url.setQuery(QString::fromLatin1(query.data(), qsizetype(query.size())), QUrl::StrictMode);
    return url;
}

HttpExchange::Outcome HttpExchange::Get(const QUrl& address, const Limits& limits, const Store& store)
{
    return run(false, address, {}, limits, store);
}

HttpExchange::Outcome HttpExchange::PostForm(const QUrl& address, const QByteArray& body, const Limits& limits,
                                             const Store& store)
{
    return run(true, address, body, limits, store);
}

HttpExchange::Outcome HttpExchange::run(bool post, const QUrl& address, const QByteArray& body, const Limits& limits,
                                        const Store& store)
{
    // Reset for each exchange, so that Received and Announced describe this one, and can be read
    // during the wait.
    received_ = 0;
    announced_ = -1;
    Outcome outcome;

    // The reply goes with the network component, which its owner may free
    // during the wait.
    net::HttpReply* reply = post ? network_.PostForm(address, body) : network_.Get(address);
    // alive turns null once the reply's lifetime object is destroyed; every later use of reply is
    // guarded by it.
    QPointer<QObject> alive(reply->Lifetime());
    reply->LimitReadBuffer(kReadBuffer);
    bool finished = false;
    bool headerSeen = false;
    struct Done {
        net::HttpReply* reply;
        QPointer<QObject>& alive;
        ~Done()
        {
            if (alive)
                reply->Release();
        }
    } done{reply, alive};

    // Later failures are dropped, so the outcome names the first one.
    auto fail = [&](Failure why) {
        if (outcome.failure == Failure::None)
            outcome.failure = why;
    };
    auto stopped = [&] { return outcome.failure != Failure::None || outcome.cutOff; };
    // Acts once, at the first call that finds a status, from OnHeader or from take. Without
    // acceptStatus every status is refused. Without cutAtCap a negative or over-cap announced
    // length fails at once; with cutAtCap any length passes and the body is cut later.
    auto checkHeader = [&] {
        if (headerSeen || !alive || !reply->HasStatus())
            return;
        headerSeen = true;
        outcome.status = reply->Status();
        outcome.reason = printableReason(reply->Reason());
        if (!limits.acceptStatus || !limits.acceptStatus(outcome.status)) {
            fail(Failure::Refused);
            return;
        }
        if (const std::optional<int64_t> length = reply->Announced()) {
            announced_ = *length;
            if (!limits.cutAtCap && (announced_ < 0 || announced_ > limits.maxBytes))
                fail(Failure::AnnouncedTooLarge);
        }
    };
    auto take = [&] {
        checkHeader();
        while (!stopped() && alive && reply->Available() > 0) {
            QByteArray piece = reply->Read(kReadBuffer);
            // Example: maxBytes 1000, 900 received, a piece of 300. Without cutAtCap this is
            // TooLarge; with it the piece is cut to 100, received reaches 1000, and cutOff stops
            // both this loop and the main one.
            if (received_ + piece.size() > limits.maxBytes) {
                if (!limits.cutAtCap) {
                    fail(Failure::TooLarge);
                    return;
                }
                piece.truncate(qsizetype(limits.maxBytes - received_));
                outcome.cutOff = true;
            }
            received_ += piece.size();
            // A non-empty text ends the exchange with NotStored; the refused piece still counts in
            // received.
            const std::string refused = store(piece);
            if (!refused.empty()) {
                outcome.storeError = refused;
                fail(Failure::NotStored);
            }
        }
    };
    // These capture this call's locals by reference, so they are valid only while run is on the
    // stack.
    reply->OnHeader = checkHeader;
    reply->OnReadable = take;
    reply->OnFinished = [&] { finished = true; };

    const uint32_t started = platform::TickCount();
    while (!finished && !stopped()) {
        // Each wait is at most stallMs, shortened to what is left of totalMs; with neither limit
        // it has no bound. Example: stallMs 5000, totalMs 12000, 9000 spent gives a wait of 3000.
        uint32_t wait = limits.stallMs ? limits.stallMs : std::numeric_limits<uint32_t>::max();
        if (limits.totalMs) {
            // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count.
            const uint32_t spent = platform::TickCount() - started;
            if (spent >= limits.totalMs) {
                fail(Failure::TimedOut);
                break;
            }
            wait = std::min(wait, limits.totalMs - spent);
        }
        const int64_t before = received_;
        // The wait ends early on any new byte, so a stall is counted from the last progress, not
        // from the start.
        const bool moved =
            platform::WaitUntil([&] { return !alive || finished || stopped() || received_ != before; }, wait);
        if (!alive || platform::applicationTerminated())
            fail(Failure::Abandoned);
        else if (!moved && limits.stallMs && wait == limits.stallMs)
            fail(Failure::Stalled);
    }
    if (!stopped())
        take(); // what came with the end
    outcome.received = received_;
    outcome.announced = announced_;
    // Once the component is gone reply must not be touched, so this returns before asking it about
    // errors.
    if (!alive) {
        fail(Failure::Abandoned);
        return outcome;
    }
    // A cut-off body counts as a success with cutOff set, so no error of the layer is recorded for
    // it.
    if (reply->Failed() && !outcome.cutOff)
        outcome.networkError = platform::from1252QString(reply->ErrorText());
    if (outcome.failure != Failure::None || outcome.cutOff)
        return outcome;
    // The order decides: a length mismatch first, then a layer error, then no status at all.
    // Announced 500 and received 420 gives Truncated even when the layer also failed.
    if (headerSeen && announced_ >= 0 && received_ != announced_)
        fail(Failure::Truncated);
    else if (!outcome.networkError.empty())
        fail(Failure::NetworkError);
    else if (!headerSeen)
        fail(Failure::NoAnswer);
    return outcome;
}
