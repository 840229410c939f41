// The fake web server that the posts and downloads are tested against.
#include "tests/support/CoreSupport.h"
#include "tests/support/FakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

namespace {

// Posts body as a form to target on the fake server and returns the reply, which the caller
// deletes once done; target is appended right after the server's address, so it has to start with
// a slash.
QNetworkReply* post(QNetworkAccessManager& net, const support::FakeHttpServer& server, const char* target,
                    const QByteArray& body)
{
    QNetworkRequest request(QUrl(QString("http://%1%2").arg(QString::fromStdString(server.address()), target)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return net.post(request, body);
}

TEST(FakeHttpServer, RecordsTheRequestAndAnswersFromItsRoute)
{
    support::FakeHttpServer server;
    // Indexing routes by a target sets that route up, and its body is what the server answers to a
    // request for it.
    server.routes["/mail.php"].body = "thanks";
    QNetworkAccessManager net;
    QNetworkReply* reply = post(net, server, "/mail.php", "from=a&text=b");
    // The reply only finishes while events are processed, so the test turns the event loop until
    // it does and fails if that never happens.
    ASSERT_TRUE(support::clock().pumpUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), "thanks");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].target, "/mail.php");
    EXPECT_EQ(server.requests()[0].body, "from=a&text=b");
    EXPECT_EQ(server.requests()[0].header("content-type"), "application/x-www-form-urlencoded");
    // raw keeps the request as it came over the wire, request line first.
    EXPECT_TRUE(server.requests()[0].raw.startsWith("POST /mail.php HTTP/1.1\r\n"));
    delete reply;
}

TEST(FakeHttpServer, AnswersWithAStatusAfterADelayOnTheProgramsClock)
{
    support::FakeHttpServer server;
    // No route exists for "/x", so this handler makes the answer: status 500, held back 15000 ms
    // of the program's clock.
    server.handler = [](const support::FakeHttpServer::Request&) {
        support::FakeHttpServer::Reply r;
        r.status = 500;
        r.reason = "Internal Server Error";
        r.delayMs = 15000;
        return r;
    };
    QNetworkAccessManager net;
    QNetworkReply* reply = post(net, server, "/x", "");
    // The request has to reach the server first, so that the clock moves below only after the
    // delay has begun.
    ASSERT_TRUE(server.waitForRequests(1));
    // A short turn of the event loop with a condition that never holds; the reply is still open
    // afterwards because the program's clock has not reached the delay.
    support::clock().pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(reply->isFinished());
    // Moving the clock by exactly the delay lets the answer go out.
    support::clock().advance(15000);
    ASSERT_TRUE(support::clock().pumpUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
    delete reply;
}

TEST(FakeHttpServer, MakesLargeBodiesAsItSendsThemAndCanHangUpMidway)
{
    support::FakeHttpServer server;
    // 3 << 20 is 3145728 bytes and 1 << 20 is 1048576; a generated body is made from patternByte
    // as it goes out.
    server.routes["/big"].generatedSize = 3 << 20;
    server.routes["/cut"].generatedSize = 1 << 20;
    // The cut route announces its whole megabyte and hangs up after 1000 bytes of it.
    server.routes["/cut"].closeAfter = 1000;
    QNetworkAccessManager net;
    QNetworkReply* big = net.get(QNetworkRequest(QUrl(QString("http://%1/big").arg(QString::fromStdString(server.address())))));
    QByteArray got;
    // Each piece is taken as it arrives; the read after the wait picks up whatever came with the
    // finish.
    QObject::connect(big, &QNetworkReply::readyRead, [&] { got += big->readAll(); });
    ASSERT_TRUE(support::clock().pumpUntil([&] { return big->isFinished(); }, 10000));
    got += big->readAll();
    ASSERT_EQ(got.size(), 3 << 20);
    // A generated byte depends only on its offset, so an inner offset and the very last one are
    // checked against patternByte.
    EXPECT_EQ(got[1000], support::FakeHttpServer::patternByte(1000));
    EXPECT_EQ(got[(3 << 20) - 1], support::FakeHttpServer::patternByte((3 << 20) - 1));

    // The cut reply announces the whole body and stops after 1000 bytes. The
    // bytes are what is looked at: whether Qt's HTTP layer calls such a reply
    // an error depends on when it sees the close (under load it may finish
    // it as if whole), while what arrived is always the same.
    QNetworkReply* cut = net.get(QNetworkRequest(QUrl(QString("http://%1/cut").arg(QString::fromStdString(server.address())))));
    QByteArray cutBody;
    QObject::connect(cut, &QNetworkReply::readyRead, [&] { cutBody += cut->readAll(); });
    ASSERT_TRUE(support::clock().pumpUntil([&] { return cut->isFinished(); }, 10000));
    cutBody += cut->readAll();
    EXPECT_EQ(cut->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 1 << 20);
    ASSERT_EQ(cutBody.size(), 1000);
    // Start, middle and end of the 1000 bytes that arrived.
    for (int at : {0, 500, 999})
        EXPECT_EQ(cutBody[at], support::FakeHttpServer::patternByte(at));
    delete big;
    delete cut;
}

} // namespace
