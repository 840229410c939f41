/*
 * Wraps HttpExchange for Updater. ToFile and ToMemory each pass a store callback that receives the
 * body piece by piece. run turns Limits into the exchange's bounds and raises DownloadError,
 * worded by failureText, when the outcome is not ok.
 */
#include "updater/session/HttpDownload.h"

#include "platform/core/Text1252.h"

#include <QFile>

namespace {

std::string megabytes(int64_t bytes)
{
    // Counts whole mebibytes, rounded down; for example, 1572864 bytes shows as "1 MB".
    return std::to_string(bytes / (1 << 20)) + " MB";
}

// Why a fetch did not bring the whole body, in Updater's words.
std::string failureText(const HttpExchange::Outcome& o, const HttpDownload::Limits& limits)
{
    using Failure = HttpExchange::Failure;
    switch (o.failure) {
    case Failure::None: break;
    case Failure::Refused:
        return "The server answered " + std::to_string(o.status) + (o.reason.empty() ? "" : " " + o.reason) + ".";
    case Failure::AnnouncedTooLarge:
        return "The server announces " + std::to_string(o.announced) + " bytes, more than the " +
            megabytes(limits.maxBytes) + " allowed.";
    case Failure::TooLarge: return "More than the " + megabytes(limits.maxBytes) + " allowed came.";
    case Failure::NotStored: return o.storeError;
    case Failure::Stalled:
    // Both failures report the stall limit; the default of 30000 ms reads "30 seconds".
    case Failure::TimedOut: return "Nothing came for " + std::to_string(limits.stallMs / 1000) + " seconds.";
    case Failure::Abandoned: return "The program is ending.";
    case Failure::Truncated:
        return "Only " + std::to_string(o.received) + " of the " + std::to_string(o.announced) +
            " bytes announced came.";
    case Failure::NetworkError: return o.networkError;
    case Failure::NoAnswer: return "The server sent no answer.";
    }
    // Failure::None, or a value outside the switch, gives empty text.
    return {};
}

} // namespace

void HttpDownload::ToFile(const QUrl& address, const std::string& path, const Limits& limits)
{
    QFile file(platform::pathToQString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DownloadError("Cannot create '" + path + "': " + platform::from1252QString(file.errorString()));
    // The callback returns empty text when the piece was written whole, and a message naming the
    // file when it was not.
    run(address, limits, [&](const QByteArray& piece) -> std::string {
        if (file.write(piece) != piece.size())
            return "Cannot write '" + path + "': " + platform::from1252QString(file.errorString());
        return {};
    });
    // This flush is reached only when run raised nothing; QFile's destructor closes the file on
    // both paths.
    if (!file.flush())
        throw DownloadError("Cannot write '" + path + "': " + platform::from1252QString(file.errorString()));
}

QByteArray HttpDownload::ToMemory(const QUrl& address, const Limits& limits)
{
    QByteArray body;
    run(address, limits, [&](const QByteArray& piece) -> std::string {
        body += piece;
        return {};
    });
    return body;
}

void HttpDownload::run(const QUrl& address, const Limits& limits, const HttpExchange::Store& store)
{
    HttpExchange::Limits bounds;
    bounds.maxBytes = limits.maxBytes;
    bounds.stallMs = limits.stallMs;
    bounds.acceptStatus = [&limits](int status) {
        // With anySuccess set, any status from 200 to 299 is accepted, for example 204; without
        // it, only 200 is.
        return limits.anySuccess ? status >= 200 && status <= 299 : status == 200;
    };
    // exchange_ keeps its Received and Announced counters after the call, and the progress timer
    // reads them through HttpDownload.
    const HttpExchange::Outcome outcome = exchange_.Get(address, bounds, store);
    if (!outcome.ok())
        throw DownloadError(failureText(outcome, limits));
}
