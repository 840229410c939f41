/*
 * Posts url-encoded form fields over plain HTTP and returns the reply body. The URL is checked
 * strictly first, and the body is each field followed by "&". The exchange is bounded by
 * kMaxReplyBytes (the reply is cut there, not failed) and kPostTimeoutMs, and only a 2xx status
 * counts as success. A failure shows "Error raised: " and its text in a box and gives an empty,
 * not-ok result; an abandoned exchange or the program's end gives the same result silently.
 * HttpComponent makes the client on first use; WebHostUrl prefixes the configured web host.
 */
#include "online/PostForm.h"

#include "common/game/Config.h"
#include "common/net/HttpExchange.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Dialogs.h"
#include "platform/core/NetModule.h"

#include <QUrl>

namespace {

// A default PostResult: ok false, body empty.
PostResult failed(const std::string& message)
{
    platform::ShowMessage("Error raised: " + message);
    return {};
}

// What the box says of a failed post.
std::string failureText(const HttpExchange::Outcome& o)
{
    using Failure = HttpExchange::Failure;
    switch (o.failure) {
    // Status 404 with reason "Not Found" reads "HTTP/1.1 404 Not Found"; with an empty reason,
    // just "HTTP/1.1 404".
    case Failure::Refused: return "HTTP/1.1 " + std::to_string(o.status) + (o.reason.empty() ? "" : " " + o.reason);
    case Failure::TimedOut: return "Read timed out.";
    case Failure::NoAnswer: return "No HTTP answer.";
    default: return o.networkError;
    }
}

} // namespace

PostResult PostForm(net::HttpClient* http, const std::string& url, const FormFields& fields)
{
    // A null client gives a failed result without a box.
    if (!http)
        return {};
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid() || target.scheme() != "http" || target.host().isEmpty())
        return failed("Invalid URL: " + url);

    QByteArray body;
    // Fields {"a=1","b=2"} make the body "a=1&b=2&".
    for (const std::string& field : fields)
        body += QByteArray::fromStdString(field) + '&';

    HttpExchange::Limits limits;
    limits.maxBytes = int64_t(kMaxReplyBytes);
    limits.cutAtCap = true;
    limits.totalMs = kPostTimeoutMs;
    limits.acceptStatus = [](int status) { return status >= 200 && status <= 299; };
    std::string received;
    HttpExchange exchange(*http);
    const HttpExchange::Outcome outcome = exchange.PostForm(target, body, limits, [&](const QByteArray& piece) {
        received += piece.toStdString();
        return std::string();
    });
    // Checked before ok(): an abandoned exchange or an ended program shows no box.
    if (outcome.failure == HttpExchange::Failure::Abandoned || platform::applicationTerminated())
        return {};
    if (!outcome.ok())
        return failed(failureText(outcome));

    PostResult result;
    result.ok = true;
    result.body = std::move(received);
    return result;
}

net::HttpClient* HttpComponent(std::unique_ptr<net::HttpClient>& component)
{
    if (!component)
        component = net::Network().CreateHttpClient(false);
    return component.get();
}

std::string WebHostUrl(const std::string& pathAndQuery)
{
    return "http://" + config().WebHost + pathAndQuery;
}
