// The network module: found by its full path in the program folder and used
// for every connection; anywhere else, or of no use, it is not taken, and
// every connect, listen and request then fails as it would without a
// network, on the failure paths the callers already have.
#include "common/net/HttpExchange.h"
#include "common/net/LineConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/NetModule.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const std::string kDist = std::string(BRIMFALL_DIST_DIR) + "/";

bool moduleMapped()
{
    QFile maps("/proc/self/maps");
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains(QByteArray::fromStdString(kDist + BRIMFALL_NET_MODULE_FILE));
}

TEST(NetModule, IsOpenedFromTheProgramFolderAndCarriesTheConnection)
{
    support::FakeGameServer server;
    net::UseModuleFolder(kDist);
    LineConnection link;
    link.Host = "127.0.0.1";
    link.Port = server.port();
    link.Connect(10000);
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(net::NetworkAvailable());
    EXPECT_TRUE(moduleMapped());
}

struct Elsewhere {
    const char* name;
    std::string folder;
};

class WithoutTheModule : public ::testing::TestWithParam<Elsewhere> {
protected:
    void SetUp() override
    {
        std::string folder = GetParam().folder;
        if (folder == "<empty folder>")
            folder = support::tempFolder();
        if (folder == "<not a library>") {
            folder = support::tempFolder();
            writeBytes(folder + BRIMFALL_NET_MODULE_FILE, "not a library");
        }
        net::UseModuleFolder(folder);
    }
};

TEST_P(WithoutTheModule, AConnectFailsAsWithoutANetwork)
{
    support::FakeGameServer server;
    EXPECT_FALSE(net::NetworkAvailable());
    LineConnection link;
    link.Host = "127.0.0.1";
    link.Port = server.port();
    try {
        link.Connect(10000);
        FAIL() << "connected";
    } catch (const platform::SocketError& e) {
        EXPECT_EQ(e.Code, 10051);
        EXPECT_STREQ(e.what(), "Socket Error # 10051\rNetwork is unreachable.");
    }
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.WriteLn("nothing goes out"));
}

TEST_P(WithoutTheModule, ListeningFails)
{
    net::ServerPtr server = net::Network().CreateServer();
    EXPECT_FALSE(server->Listen(true, 0));
    EXPECT_FALSE(server->Listening());
    EXPECT_EQ(server->ErrorText(), "Network is unreachable.");
}

TEST_P(WithoutTheModule, ARequestFailsAsANetworkError)
{
    support::FakeHttpServer web;
    web.routes["/f"].body = "never";
    std::unique_ptr<net::HttpClient> client = net::Network().CreateHttpClient(true);
    HttpExchange exchange(*client);
    HttpExchange::Limits limits;
    limits.maxBytes = 1024;
    limits.totalMs = 15000;
    limits.acceptStatus = [](int status) { return status == 200; };
    const HttpExchange::Outcome o =
        exchange.Get(HttpAddress({"127.0.0.1", web.port()}, "/f"), limits, [](const QByteArray&) { return std::string(); });
    EXPECT_EQ(o.failure, HttpExchange::Failure::NetworkError);
    EXPECT_EQ(o.networkError, "Network is unreachable.");
    EXPECT_TRUE(web.requests().empty());
}

// Never by a bare or relative name, which the loader would also look for
// along its search path (this binary's includes the build's program folder)
// and in the current folder.
INSTANTIATE_TEST_SUITE_P(
    NetModule, WithoutTheModule,
    ::testing::Values(Elsewhere{"NoFolder", ""}, Elsewhere{"RelativeFolder", "dist/"},
                      Elsewhere{"BareName", BRIMFALL_NET_MODULE_FILE}, Elsewhere{"FolderWithoutIt", "<empty folder>"},
                      Elsewhere{"NotALibrary", "<not a library>"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
