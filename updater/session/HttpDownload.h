#pragma once
// Updater's HTTP fetches: a body streamed into a file, or taken into memory,
// always within limits: a time-out without progress, a size cap, the
// expected status, and no redirect followed. Every wait is the program's one
// non-freezing wait, so the window repaints and its timers run meanwhile.
#include "common/net/HttpExchange.h"
#include "platform/core/Errors.h"

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <string>

// A fetch that did not bring the whole body; the message says why.
class DownloadError : public platform::Error {
public:
    using Error::Error;
};

class HttpDownload {
public:
    struct Limits {
        int64_t maxBytes = 0;
        uint32_t stallMs = 30000; // no byte for this long ends the fetch
        bool anySuccess = false;  // any 2xx status will do; otherwise only 200
    };

    explicit HttpDownload(net::HttpClient& network) : exchange_(network) {}

    // Creates or replaces the file at path and writes the body into it as it
    // arrives. Raises DownloadError; the file is closed either way.
    void ToFile(const QUrl& address, const std::string& path, const Limits& limits);
    QByteArray ToMemory(const QUrl& address, const Limits& limits);

    // Of the fetch that runs or ran last: bytes of the body so far, and the
    // length the server announced (-1 when it announced none).
    int64_t Received() const { return exchange_.Received(); }
    int64_t Announced() const { return exchange_.Announced(); }

private:
    // Raises DownloadError unless the whole body came.
    void run(const QUrl& address, const Limits& limits, const HttpExchange::Store& store);

    HttpExchange exchange_;
};
