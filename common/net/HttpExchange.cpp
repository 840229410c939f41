#include "common/net/HttpExchange.h"

#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Text1252.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace {

// What the network layer may hold for us before we take it.
constexpr qint64 kReadBuffer = 256 << 10;

// Besides letters, digits and "-._~", what a path carries as it is.
constexpr const char* kKeptInPath = "!$&'()*+,;=:@/";

constexpr const char* kAccept = "text/html, */*";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// The headers, in the order each kind of request has always sent them. The
// body is asked for as the server holds it: no decompression that could
// blow a small transfer up, and the announced length counts the bytes we get.
QNetworkRequest requestFor(const QUrl& address, bool post)
{
    QNetworkRequest request(address);
    if (post)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", kAccept);
    if (post) {
        request.setRawHeader("User-Agent", kUserAgent);
        request.setRawHeader("Accept-Encoding", "identity");
    } else {
        request.setRawHeader("Accept-Encoding", "identity");
        request.setRawHeader("User-Agent", kUserAgent);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

// Shown as it came, but only what a status line holds.
std::string printableReason(const QByteArray& reason)
{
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
    received_ = 0;
    announced_ = -1;
    Outcome outcome;

    // The reply goes with the network component, which its owner may free
    // during the wait.
    QPointer<QNetworkReply> reply =
        post ? network_.post(requestFor(address, true), body) : network_.get(requestFor(address, false));
    reply->setReadBufferSize(kReadBuffer);
    bool finished = false;
    bool headerSeen = false;
    // Our connections end with this object; the reply's own wiring to the
    // network layer stays, so that an abort reaches it.
    QObject context;
    struct Done {
        QPointer<QNetworkReply>& reply;
        QObject* context;
        ~Done()
        {
            if (!reply)
                return;
            QObject::disconnect(reply, nullptr, context, nullptr);
            if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
                reply->abort();
            reply->deleteLater();
        }
    } done{reply, &context};

    auto fail = [&](Failure why) {
        if (outcome.failure == Failure::None)
            outcome.failure = why;
    };
    auto stopped = [&] { return outcome.failure != Failure::None || outcome.cutOff; };
    auto checkHeader = [&] {
        if (headerSeen || !reply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        headerSeen = true;
        outcome.status = status.toInt();
        outcome.reason = printableReason(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        if (!limits.acceptStatus || !limits.acceptStatus(outcome.status)) {
            fail(Failure::Refused);
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            announced_ = length.toLongLong();
            if (!limits.cutAtCap && (announced_ < 0 || announced_ > limits.maxBytes))
                fail(Failure::AnnouncedTooLarge);
        }
    };
    auto take = [&] {
        checkHeader();
        while (!stopped() && reply && reply->bytesAvailable() > 0) {
            QByteArray piece = reply->read(kReadBuffer);
            if (received_ + piece.size() > limits.maxBytes) {
                if (!limits.cutAtCap) {
                    fail(Failure::TooLarge);
                    return;
                }
                piece.truncate(qsizetype(limits.maxBytes - received_));
                outcome.cutOff = true;
            }
            received_ += piece.size();
            const std::string refused = store(piece);
            if (!refused.empty()) {
                outcome.storeError = refused;
                fail(Failure::NotStored);
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, checkHeader);
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
    QObject::connect(reply, &QNetworkReply::finished, &context, [&] { finished = true; });

    const uint32_t started = platform::TickCount();
    while (!finished && !stopped()) {
        uint32_t wait = limits.stallMs ? limits.stallMs : std::numeric_limits<uint32_t>::max();
        if (limits.totalMs) {
            const uint32_t spent = platform::TickCount() - started;
            if (spent >= limits.totalMs) {
                fail(Failure::TimedOut);
                break;
            }
            wait = std::min(wait, limits.totalMs - spent);
        }
        const int64_t before = received_;
        const bool moved =
            platform::WaitUntil([&] { return !reply || finished || stopped() || received_ != before; }, wait);
        if (!reply || platform::applicationTerminated())
            fail(Failure::Abandoned);
        else if (!moved && limits.stallMs && wait == limits.stallMs)
            fail(Failure::Stalled);
    }
    if (!stopped())
        take(); // what came with the end
    outcome.received = received_;
    outcome.announced = announced_;
    if (!reply) {
        fail(Failure::Abandoned);
        return outcome;
    }
    if (reply->error() != QNetworkReply::NoError && !outcome.cutOff)
        outcome.networkError = platform::from1252QString(reply->errorString());
    if (outcome.failure != Failure::None || outcome.cutOff)
        return outcome;
    if (headerSeen && announced_ >= 0 && received_ != announced_)
        fail(Failure::Truncated);
    else if (!outcome.networkError.empty())
        fail(Failure::NetworkError);
    else if (!headerSeen)
        fail(Failure::NoAnswer);
    return outcome;
}
