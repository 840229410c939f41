/*
 * Fetches an HTTP resource into a file or into memory while enforcing a size limit and a stall
 * limit. HttpAddress builds the URL and percent-encodes every path byte outside the kept set.
 * ToFile and ToMemory each hand run a store callback. run sends the GET, checks the status and the
 * announced length once the header arrives, and passes each piece it reads to that callback. It
 * then waits in a local loop until the reply finishes, fails or stalls, and throws the first
 * recorded failure as DownloadError. received_ and announced_ are reset on each run and hold the
 * counts of the last one.
 */
#include "updater/HttpDownload.h"

#include "platform/AppLifetime.h"
#include "platform/Clock.h"
#include "platform/Text1252.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstring>

namespace {

// What the network layer may hold for us before we take it.
constexpr qint64 kReadBuffer = 256 << 10;

// Letters, digits, the unreserved marks, the sub-delimiters, ':', '@' and '/' stay as they are.
// The c != 0 test is needed because strchr also matches the string's terminating NUL, so byte 0
// would otherwise count as kept.
bool keptInPath(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr);
}

// Whole mebibytes, rounded down: 1,572,864 bytes shows as "1 MB".
std::string megabytes(int64_t bytes)
{
    return std::to_string(bytes / (1 << 20)) + " MB";
}

} // namespace

QUrl HttpAddress(const HostAndPort& host, const std::string& path, const std::string& query)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray encoded;
    // Each other byte becomes '%' and two upper-case hex digits: a space (0x20) becomes %20 and
    // byte 0xE9 becomes %E9.
    for (unsigned char c : path) {
        if (keptInPath(c)) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    QUrl url;
    url.setScheme("http");
    url.setHost(QString::fromStdString(host.host));
    url.setPort(host.port);
    url.setPath(QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!query.empty())
        url.setQuery(QString::fromLatin1(query.data(), qsizetype(query.size())), QUrl::StrictMode);
    return url;
}

// The file is truncated before the transfer starts, and exceptions from run pass through with
// whatever was written so far.
void HttpDownload::ToFile(const QUrl& address, const std::string& path, const Limits& limits)
{
    QFile file(platform::pathToQString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DownloadError("Cannot create '" + path + "': " + platform::from1252QString(file.errorString()));
    // A short write becomes a message. run records it as the failure, which stops its reading
    // loop.
    run(address, limits, [&](const QByteArray& piece) -> std::string {
        if (file.write(piece) != piece.size())
            return "Cannot write '" + path + "': " + platform::from1252QString(file.errorString());
        return {};
    });
    // QFile buffers writes, so the flush after run is where the last data can still fail to reach
    // the file.
    if (!file.flush())
        throw DownloadError("Cannot write '" + path + "': " + platform::from1252QString(file.errorString()));
}

// The whole body accumulates in one array, bounded by limits.maxBytes, which run checks before
// each append.
QByteArray HttpDownload::ToMemory(const QUrl& address, const Limits& limits)
{
    QByteArray body;
    run(address, limits, [&](const QByteArray& piece) -> std::string {
        body += piece;
        return {};
    });
    return body;
}

void HttpDownload::run(const QUrl& address, const Limits& limits,
                       const std::function<std::string(const QByteArray&)>& store)
{
    // Reset on every call so the counts describe this transfer. announced_ stays -1 when no
    // Content-Length arrives.
    received_ = 0;
    announced_ = -1;

    QNetworkRequest request(address);
    // Redirects are not followed: a 3xx answer reaches checkHeader as it is and fails the status
    // test.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/html, */*");
    // The body as the server holds it: no decompression that could blow a
    // small transfer up, and the announced length counts the bytes we get.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, "Mozilla/3.0 (compatible; Indy Library)");

    QNetworkReply* reply = network_.get(request);
    // Caps what Qt buffers, so when take stops reading, the network layer stops filling memory
    // too.
    reply->setReadBufferSize(kReadBuffer);
    std::string failure;
    bool finished = false;
    bool headerSeen = false;
    // Our connections end with this object; the reply's own wiring to the
    // network layer stays, so that an abort reaches it.
    QObject context;
    // Runs on every exit, normal or thrown. It first cuts the connections, whose lambdas capture
    // this frame's locals by reference. It then aborts a reply that is still running without error
    // and schedules the reply's deletion.
    struct Done {
        QNetworkReply* reply;
        QObject* context;
        ~Done()
        {
            QObject::disconnect(reply, nullptr, context, nullptr);
            if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
                reply->abort();
            reply->deleteLater();
        }
    } done{reply, &context};

    // Only the first reason is kept. Later calls change nothing, including the empty string that
    // store returns on success.
    auto fail = [&](const std::string& why) {
        if (failure.empty())
            failure = why;
    };
    // Called from metaDataChanged and from every take. headerSeen makes only the first valid
    // status count.
    auto checkHeader = [&] {
        QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (headerSeen || !status.isValid())
            return;
        headerSeen = true;
        const int code = status.toInt();
        // With anySuccess, any 2xx passes (for example 204 or 206); without it, only 200 passes.
        if (limits.anySuccess ? (code < 200 || code > 299) : code != 200) {
            std::string reason;
            for (char c : reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().left(80))
                if (c >= 0x20 && c < 0x7F) // shown as it came, but only what a status line holds
                    reason += c;
            fail("The server answered " + std::to_string(code) + (reason.empty() ? "" : " " + reason) + ".");
            return;
        }
        QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            // For example, an announced 200,000,000 bytes against a maxBytes of 104,857,600 fails
            // here before any body byte is stored.
            announced_ = length.toLongLong();
            if (announced_ < 0 || announced_ > limits.maxBytes)
                fail("The server announces " + std::to_string(announced_) + " bytes, more than the " +
                     megabytes(limits.maxBytes) + " allowed.");
        }
    };
    // The header is checked first so that no byte is stored before the status passes. Reading then
    // continues in kReadBuffer pieces until the reply is drained or a failure is set.
    auto take = [&] {
        checkHeader();
        while (failure.empty() && reply->bytesAvailable() > 0) {
            QByteArray piece = reply->read(kReadBuffer);
            // The limit is checked before storing. With maxBytes 1,000 and 900 already received, a
            // 200-byte piece fails and never reaches store.
            if (received_ + piece.size() > limits.maxBytes) {
                fail("More than the " + megabytes(limits.maxBytes) + " allowed came.");
                return;
            }
            received_ += piece.size();
            fail(store(piece));
        }
    };
    // The local context is the receiver, so these connections end with it and none of the lambdas
    // runs after run returns.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, checkHeader);
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
    QObject::connect(reply, &QNetworkReply::finished, &context, [&] { finished = true; });

    // Each wait ends on finish, on failure or on any new byte. Because before is taken again each
    // round, every piece restarts the stall clock. A stallMs of 30000 reports "Nothing came for 30
    // seconds."
    while (!finished && failure.empty()) {
        const int64_t before = received_;
        bool moved = platform::WaitUntil([&] { return finished || !failure.empty() || received_ != before; },
                                         limits.stallMs);
        if (platform::applicationTerminated())
            fail("The program is ending.");
        else if (!moved)
            fail("Nothing came for " + std::to_string(limits.stallMs / 1000) + " seconds.");
    }
    // Bytes can still be buffered when finished fires, so they are drained before the checks
    // below.
    if (failure.empty())
        take(); // what came with the end
    if (!failure.empty())
        throw DownloadError(failure);
    // Checked only when a length was announced. For example, 1,000 announced and 600 received
    // throws here even if Qt reports no error.
    if (headerSeen && announced_ >= 0 && received_ != announced_)
        throw DownloadError("Only " + std::to_string(received_) + " of the " + std::to_string(announced_) +
                            " bytes announced came.");
    if (reply->error() != QNetworkReply::NoError)
        throw DownloadError(platform::from1252QString(reply->errorString()));
    // Without a valid status, no header ever passed checkHeader.
    if (!headerSeen)
        throw DownloadError("The server sent no answer.");
}
