// What the lobby hands over once both versions are equal: the host's match
// gets the chosen level and listens for that guest; the guest's match gets
// the connected link after the wait, unless its window has gone meanwhile.
#include "lan/match/MatchServer.h"
#include "tests/lan/lobby/LobbyFixture.h"

namespace {

TEST_F(LobbyTest, AnEqualAnswerHandsTheLevelAndTheGuestsAddressToTheHostsMatch)
{
    LobbySide& host = makeSide();
    host.host("7");
    RawPeer guest;
    ASSERT_TRUE(guest.connectLobby(endpoint.Port));
    guest.hear(31 + version.size());
    guest.say("Here version " + version);
    ASSERT_TRUE(waitFor([&] { return host.match() != nullptr; }, 2000));
    NetworkMatch& match = *host.match();
    EXPECT_EQ(match.Level, 7);
    EXPECT_TRUE(match.IsHost);
    ASSERT_NE(match.Server(), nullptr);
    EXPECT_TRUE(match.Server()->Active()) << "the match listens on the lobby's port";
    EXPECT_FALSE(host.lobby.Listening()) << "the lobby's listener is closed";
    EXPECT_EQ(host.menuHidden, 1);
    EXPECT_EQ(host.shown, 1);
    EXPECT_FALSE(host.lobby.Screen.WaitingShown);
}

struct GuestHandOver : LobbyTest {
    // A lobby host by hand that greets with the equal version and takes the
    // match connection that follows.
    QTcpServer server;
    std::vector<QTcpSocket*> accepted;
    // Runs once, 1000 ms after the match window came: inside the guest's wait.
    platform::Timer duringTheWait{1000};

    LobbySide& joinEqualHost(std::function<void(LobbySide&)> midway)
    {
        server.listen(QHostAddress::LocalHost, endpoint.Port);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            if (accepted.empty()) {
                const std::string greeting = "You are connected with version " + version;
                socket->write(greeting.data(), qint64(greeting.size()));
            }
            accepted.push_back(socket);
        });
        LobbySide& guest = makeSide();
        duringTheWait.OnTimer = [this, &guest, midway] {
            duringTheWait.setEnabled(false);
            midway(guest);
        };
        auto open = guest.lobby.OpenMatchWindow;
        guest.lobby.OpenMatchWindow = [this, open] {
            duringTheWait.setEnabled(true);
            return open();
        };
        guest.join();
        waitFor([&] { return guest.matches.size() == 1 && !duringTheWait.enabled(); }, 5000);
        return guest;
    }
};

TEST_F(GuestHandOver, TheMatchGetsTheConnectedLinkAfterTheWait)
{
    bool linkDuringTheWait = true;
    int shownDuringTheWait = -1;
    LobbySide& guest = joinEqualHost([&](LobbySide& side) {
        linkDuringTheWait = side.match()->Client() != nullptr;
        shownDuringTheWait = side.shown;
    });
    EXPECT_FALSE(linkDuringTheWait);
    EXPECT_EQ(shownDuringTheWait, 0);
    ASSERT_TRUE(waitFor([&] { return guest.shown == 1; }, 5000));
    NetworkMatch& match = *guest.matches.front();
    ASSERT_NE(match.Client(), nullptr);
    EXPECT_TRUE(match.Client()->Connected());
    EXPECT_EQ(accepted.size(), 2u) << "the lobby's connection and the match's";
    EXPECT_EQ(guest.menuHidden, 1);
    EXPECT_FALSE(guest.lobby.HasClient()) << "the lobby's connection is released";
}

TEST_F(GuestHandOver, AMatchWindowGoneDuringTheWaitIsLeftAlone)
{
    // The window goes in the middle of the wait, as its start time-out would.
    LobbySide& guest = joinEqualHost([](LobbySide& side) { side.released.back() = true; });
    waitFor([] { return false; }, 5000);
    EXPECT_EQ(guest.matches.front()->Client(), nullptr) << "the link went to a window that is gone";
    EXPECT_EQ(guest.shown, 0);
}

} // namespace
