// The main window's Online button and the program's start as far as the
// online service is concerned: the who's-online window made with the
// others, the online window made on demand and the main window back after it.
#include "tests/core/WindowsFixture.h"
#include "highscore/HighscoreForm.h"
#include "lan/LanLobby.h"
#include "online/Mail.h"
#include "online/NewsForm.h"
#include "online/OnlineForm.h"
#include "online/Registration.h"
#include "online/WhosOnlineForm.h"
#include "quilmar/Quilmar.h"
#include "tests/support/DeadPorts.h"
#include "tests/support/ScriptedGameServer.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// Starts the scripted game server, writes an ini that points the game server host at it, and gives
// the server one account, alice, and two players online; every test then calls start() itself.
struct OnlineButtonTest : WindowsTest {
    support::ScriptedGameServer game {GetVersionInt()};
    OnlineButtonTest()
    {
        writeIni("[General]\nWebHost=www.morvino.example\nGameServerHost=" + game.server.address() + "\n");
        game.accounts["alice"] = {"secret", false};
        game.playersOnline = {"bob", "alice"};
    }
    static bool runUntil(const std::function<bool()>& done, uint32_t ms = 20000)
    {
        return support::clock().waitUntil(done, ms);
    }
    void clickOnline()
    {
        click(main().Button2);
        // Button10 only shows after Button2 has been clicked; the assert stops the test instead of
        // clicking a hidden button.
        ASSERT_TRUE(main().Button10->isVisible());
        click(main().Button10);
    }
    // Online, logged in as alice, the lobby shown; null when it did not come.
    TOnline* toLobby()
    {
        clickOnline();
        QPointer<TOnline> online = windows->Online();
        // The QPointer turns null if the window is freed during the wait, so the lambda never
        // touches a deleted window; a window that shows no log-in panel within 20 seconds also
        // gives null.
        if (!online || !runUntil([&] { return online && online->LoginPanel->isVisible(); }))
            return nullptr;
        online->LoginPanel->Username->setText("alice");
        online->LoginPanel->Password->setText("secret");
        click(online->LoginPanel->Button13);
        // The wait's result is not checked here; callers assert that the lobby is shown.
        runUntil([&] { return online && online->Lobby.Shown(); });
        return online;
    }
    // The online window that the registration and mail windows hold (they
    // are handed the same one), null when none.
    OnlineWindowLink* handed()
    {
        // A mismatch between the two holders fails the test, but the registration window's link is
        // still returned.
        EXPECT_EQ(windows->Registration().OnlineWindow(), windows->Mail().OnlineWindow());
        return windows->Registration().OnlineWindow();
    }
};

TEST_F(OnlineButtonTest, TheWhosOnlineWindowIsMadeAtStartAndStaysHidden)
{
    start();
    EXPECT_FALSE(windows->WhosOnline().isVisible());
    EXPECT_EQ(windows->WhosOnline().windowTitle(), "Who's online?");
    EXPECT_EQ(windows->Online(), nullptr);
    EXPECT_EQ(handed(), nullptr);
}

TEST_F(OnlineButtonTest, TheUploadsNewsShowsInOneNewsWindow)
{
    start();
    // ShowNews is a callable set at start, so its presence is asserted before it is called.
    ASSERT_TRUE(windows->Highscore().ShowNews);
    windows->Highscore().ShowNews("first");
    QPointer<TNewsForm> first = CurrentNewsWindow();
    ASSERT_TRUE(first);
    windows->Highscore().ShowNews("second www.morvino.example");
    // The first news window goes by deferred deletion, so posted deletes are flushed before its
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(CurrentNewsWindow());
    EXPECT_EQ(CurrentNewsWindow()->NewsText, "second www.morvino.example");
    // Freeing the program's windows must also free the news window that is still open.
    windows.reset();
    EXPECT_EQ(CurrentNewsWindow(), nullptr);
}

TEST_F(OnlineButtonTest, OnlineHidesTheMainWindowAndItsGroupsAndShowsTheOnlineWindow)
{
    start();
    clickOnline();
    EXPECT_FALSE(main().isVisible());
    // isVisibleTo the main window checks each group's own hidden state, which isVisible would
    // report as hidden anyway once the main window is hidden.
    EXPECT_FALSE(main().GroupBox1->isVisibleTo(&main()));
    EXPECT_FALSE(main().GroupBox2->isVisibleTo(&main()));
    EXPECT_FALSE(main().GroupBox3->isVisibleTo(&main()));
    TOnline* online = windows->Online();
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->isVisible());
    EXPECT_EQ(handed(), online);
}

TEST_F(OnlineButtonTest, OnlineClosesTheLocalNetworkLobbysConnection)
{
    start();
    // The LAN endpoint is a port that never answers, so the client made by the clicks below stays
    // open without a reply.
    support::UnansweredPort hole;
    main().Lobby().Session.Endpoint = LanEndpoint{hole.port(), true};
    click(main().Button2);
    click(main().Button9);
    main().Button8Click();
    main().Lobby().Edit1->setText("127.0.0.1");
    main().Button11Click();
    ASSERT_TRUE(main().Lobby().Session.HasClient());
    // Clicking Online while a LAN client exists must drop that client before the online window
    // shows.
    click(main().Button10);
    EXPECT_FALSE(main().Lobby().Session.HasClient());
    EXPECT_FALSE(main().GroupBox3->isVisibleTo(&main()));
    EXPECT_FALSE(main().Lobby().Edit1->isVisibleTo(&main()));
    ASSERT_TRUE(windows->Online());
    EXPECT_TRUE(windows->Online()->isVisible());
}

TEST_F(OnlineButtonTest, ThroughTheLobbyAndBackToTheMainWindow)
{
    start();
    QPointer<TOnline> online = toLobby();
    ASSERT_TRUE(online && online->Lobby.Shown());
    click(online->Lobby.Button15);
    ASSERT_TRUE(runUntil([&] { return windows->WhosOnline().isVisible(); }, 3000));
    // The server lists bob before alice; the window is expected to show the names sorted.
    EXPECT_EQ(windows->WhosOnline().Names(), (std::vector<std::string>{"alice", "bob"}));
    click(online->Lobby.Button11);
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(main().Button1->isVisible());
    // The online window goes by deferred deletion after Disconnect; flushing the deletes makes the
    // QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(online);
    EXPECT_EQ(windows->Online(), nullptr);
}

TEST_F(OnlineButtonTest, AnUnreadableSettingsDatShowsTheErrorAndBringsTheMainWindowBack)
{
    start();
    // Two records are too few for Settings.dat, which the fixtures otherwise fill with eight.
    writeSettings({"1", "1"});
    // The error box is announced in advance so that showing it is expected rather than a failure.
    support::dialogs().expectError();
    clickOnline();
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(windows->Online(), nullptr);
    EXPECT_EQ(support::dialogs().errors().size(), 1u);
}

TEST_F(OnlineButtonTest, AnOnlineWindowLeftOpenGoesWithTheProgramsWindows)
{
    start();
    clickOnline();
    QPointer<TOnline> online = windows->Online();
    ASSERT_TRUE(online);
    // Freeing the program's windows must take a still-open online window with them.
    windows.reset();
    EXPECT_FALSE(online);
}

TEST_F(OnlineButtonTest, AnOnlineWindowFreedWithoutAnEndIsWithdrawnFromTheRegistrationAndMailWindows)
{
    start();
    clickOnline();
    ASSERT_EQ(handed(), windows->Online());
    // Deleting the window directly, with no Disconnect, must still clear the link from both
    // holders.
    delete windows->Online();
    EXPECT_EQ(handed(), nullptr);
}

TEST_F(OnlineButtonTest, TheMailWindowClosedAfterTheOnlineWindowEndedLeavesItAlone)
{
    start();
    QPointer<TOnline> online = toLobby();
    ASSERT_TRUE(online && online->Lobby.Shown());
    click(online->Lobby.Button12);
    ASSERT_TRUE(windows->Mail().isVisible());
    // The online window stays disabled while the mail window shows.
    EXPECT_FALSE(online->isEnabled());
    // No more "GAMES" lines: the watchdog ends the connection while the mail window shows.
    ASSERT_TRUE(runUntil([&] { return main().isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(online);
    EXPECT_EQ(handed(), nullptr);
    // Closing the mail window after the online window is gone must leave it alone; the main window
    // stays as the end left it.
    click(windows->Mail().Button2);
    EXPECT_FALSE(windows->Mail().isVisible());
    EXPECT_TRUE(main().isVisible());
}

} // namespace
