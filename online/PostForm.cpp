#include "online/PostForm.h"

#include "common/Config.h"
#include "platform/AppLifetime.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Text1252.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {

// Bytes that Qt may hold for the reply before the game reads them.
constexpr qint64 kReadBuffer = 64 * 1024;

// A status line the server sent, made fit to show: printable ASCII only,
// and not longer than a status line needs to be.
std::string statusMessage(int status, const QByteArray& reason)
{
    std::string text;
    for (char c : reason.left(80))
        if (c >= 0x20 && c < 0x7F)
            text += c;
    return "HTTP/1.1 " + std::to_string(status) + (text.empty() ? "" : " " + text);
}

PostResult failed(const std::string& message)
{
    platform::ShowMessage("Error raised: " + message);
    return {};
}

QNetworkRequest formRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    // Asked for plainly: Qt would otherwise unpack a compressed reply of any size.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

} // namespace

PostResult PostForm(QNetworkAccessManager* http, const std::string& url, const FormFields& fields)
{
    if (!http)
        return {};
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid() || target.scheme() != "http" || target.host().isEmpty())
        return failed("Invalid URL: " + url);

    QByteArray body;
    for (const std::string& field : fields)
        body += QByteArray::fromStdString(field) + '&';

    QPointer<QNetworkReply> reply = http->post(formRequest(target), body);
    reply->setReadBufferSize(kReadBuffer);

    std::string received;
    bool cutOff = false;
    bool finished = false;
    QObject context; // the connections end with this call
    auto take = [&] {
        if (!reply || cutOff)
            return;
        received += reply->read(qint64(kMaxReplyBytes - received.size()) + 1).toStdString();
        if (received.size() > kMaxReplyBytes) {
            received.resize(kMaxReplyBytes);
            cutOff = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
    QObject::connect(reply, &QNetworkReply::finished, &context, [&] {
        take();
        finished = true;
    });

    const bool answered = platform::WaitUntil([&] { return finished || !reply; }, kPostTimeoutMs);
    if (!reply)
        return {};
    QObject::disconnect(reply, nullptr, &context, nullptr);
    reply->deleteLater();
    if (!answered)
        reply->abort();
    if (platform::applicationTerminated())
        return {};
    if (!answered)
        return failed("Read timed out.");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return failed(statusMessage(status.toInt(),
                                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    if (!cutOff && reply->error() != QNetworkReply::NoError)
        return failed(platform::from1252QString(reply->errorString()));
    if (!status.isValid())
        return failed("No HTTP answer.");

    PostResult result;
    result.ok = true;
    result.body = std::move(received);
    return result;
}

QNetworkAccessManager* HttpComponent(QObject* owner, QNetworkAccessManager*& component)
{
    if (!component) {
        component = new QNetworkAccessManager(owner);
        component->setObjectName("IdHTTP1");
    }
    return component;
}

std::string WebHostUrl(const std::string& pathAndQuery)
{
    return "http://" + config().WebHost + pathAndQuery;
}
