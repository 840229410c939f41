// The online window's creation, its connection and greeting, and every end
// of the connection with its text, colour, size and wait, on the virtual
// clock against the scripted server on loopback.
#include "OnlineFixture.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Registry.h"
#include "tests/support/DeadPorts.h"

namespace online_test {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;

// Status texts the window is expected to show; each end test looks up the first sample with its
// text through whenStatus.
const std::string kConnecting = "Connecting to the server\x85";
const std::string kNoConnServer = "Cannot connect to the game server.";
const std::string kNoAnswerServer = "The game server does not answer.";
const std::string kConnTimeout = "The server did not answer in time.";
const std::string kLocked = "The server is closed for maintenance. Please try again later.";
const std::string kTooOld = "Your version of Brimfall is too old for the server.";
const std::string kTerminated = "Connection to the server lost.";
// Sampled colours are masked to 0xFFFFFF, so this constant carries no alpha byte.
constexpr QRgb kRed = 0xFF0000;

// Builds the first line the scripted server sends; greeting(100) gives "Current version is 100".
std::string greeting(int32_t version)
{
    return "Current version is " + std::to_string(version);
}

// ---- creation ----------------------------------------------------------------------

using Creation = OnlineTest;

TEST_F(Creation, ShowsTheConnectingTextAndTheCaptionsAndConnects500MsLater)
{
    open();
    EXPECT_EQ(handed(), online.data());
    EXPECT_EQ(online->windowTitle(), "Brimfall Online");
    EXPECT_EQ(online->size(), QSize(420, 620));
    // The session's cell size is set to 30 when the window is made.
    EXPECT_EQ(online->Session.CellSize, 30);
    EXPECT_EQ(status(), kConnecting);
    EXPECT_EQ(online->StatusLabel->font().pixelSize(), 40);
    EXPECT_EQ(text(online->Lobby.Label5), "Choose a level:");
    EXPECT_EQ(text(online->LoginPanel->Label6), "User name:");
    EXPECT_EQ(text(online->LoginPanel->Label7), "Password:");
    EXPECT_EQ(text(online->Lobby.Button10), "Cancel");
    EXPECT_EQ(text(online->Lobby.Button11), "Disconnect");
    EXPECT_EQ(text(online->Lobby.Button12), "Mail to the developer");
    EXPECT_EQ(text(online->Lobby.Button15), "Who?");
    EXPECT_EQ(text(online->LoginPanel->Button14), "Register");
    EXPECT_EQ(text(online->LoginPanel->Button13), "OK");
    EXPECT_EQ(text(online->Lobby.Label1), "News:");
    EXPECT_EQ(text(online->Lobby.LevelButtons[8]), "Level 9");
    EXPECT_FALSE(online->findChild<QLabel*>("Image5")->pixmap().isNull());
    EXPECT_TRUE(online->StatusLabel->isVisible());
    EXPECT_FALSE(online->LoginPanel->isVisible());
    EXPECT_FALSE(online->Lobby.Shown());
    EXPECT_FALSE(online->Lobby.Button11->isVisible());
    EXPECT_TRUE(online->Lobby.RichEdit1->LinkDetection());
    // Right after creation, before any traffic, Timer4 and ClientTimer run while Timer3 and
    // LockedTimer are off.
    EXPECT_TRUE(online->Session.Timer4.enabled());
    EXPECT_TRUE(online->Session.ClientTimer.enabled());
    EXPECT_FALSE(online->Session.Timer3.enabled());
    EXPECT_FALSE(online->Session.LockedTimer.enabled());

    // The two runs pin the connect to exactly 500 ms on the virtual clock: nothing at 499,
    // connected at 500.
    run(499);
    EXPECT_FALSE(online->Session.ServiceClient->Connected());
    EXPECT_EQ(game.server.clientCount(), 0);
    run(1);
    EXPECT_TRUE(online->Session.ServiceClient->Connected());
    // waitForClients waits for the server side to have accepted the connection.
    EXPECT_TRUE(game.server.waitForClients(1));
}

TEST_F(Creation, TakesItsSwitchesFromSettingsDat)
{
    // A list that differs from kDefaultSettings; the expectations below pin the switches these
    // records give, while the match flags start false whatever the records say.
    writeSettings({"0", "0", "1", "1", "0", "1", "1", "English"});
    open();
    EXPECT_FALSE(online->Session.Switches.SoundsOn);
    EXPECT_TRUE(online->Session.Switches.LinekillSoundsOn);
    EXPECT_FALSE(online->Session.Switches.ChatOn);
    EXPECT_TRUE(online->Session.Switches.ShowFieldOn);
    EXPECT_TRUE(online->Session.Switches.AllowFieldOn);
    EXPECT_TRUE(online->Session.SpaceDropOn);
    EXPECT_FALSE(onlineMatch().MatchStarted);
    EXPECT_FALSE(onlineMatch().OpponentReady);
}

TEST_F(Creation, AnUnreadableSettingsDatBringsTheMainWindowBackWithTheError)
{
    // Only two records, written with writeBytes directly; this is the same content writeSettings
    // would produce.
    writeBytes(userData + "Settings.dat", recordBytes({"1", "1"}));
    support::dialogs().expectError();
    // The open fails with null and the main window comes back exactly once.
    EXPECT_EQ(OpenOnlineWindow({&mainWindow, &registration, &mail, &whosOnline}), nullptr);
    EXPECT_EQ(mainWindow.shown, 1);
    EXPECT_EQ(handed(), nullptr);
    // Running past the 500 ms connect point shows that no connect was left scheduled.
    run(1000);
    EXPECT_EQ(game.server.clientCount(), 0);
}

TEST_F(Creation, TheStoredNameFillsTheUserNameAndTheFocusGoesToThePassword)
{
    // A name stored under LoginName fills the user name field.
    support::registry().writeString("Software/Morvino Brimfall", "LoginName", "alice");
    toLogin();
    // The window is made active before its focus widget is read.
    QApplication::setActiveWindow(online);
    EXPECT_EQ(online->LoginPanel->Username->text(), "alice");
    ASSERT_TRUE(online->focusWidget());
    EXPECT_EQ(online->focusWidget()->objectName(), "Password");
}

TEST_F(Creation, WithoutAStoredNameTheFocusGoesToTheUserName)
{
    toLogin();
    QApplication::setActiveWindow(online);
    EXPECT_EQ(online->LoginPanel->Username->text(), "");
    ASSERT_TRUE(online->focusWidget());
    EXPECT_EQ(online->focusWidget()->objectName(), "Username");
}

// ---- the greeting ------------------------------------------------------------------

using Greeting = OnlineTest;

TEST_F(Greeting, ACurrentVersionShowsTheLogInPanelAndAsksForTheLobbysInformation)
{
    // Both the installed version and one below it count as current; the client index taken before
    // each open picks that window's connection on the server.
    for (int32_t version : {GetVersionInt(), GetVersionInt() - 1}) {
        SCOPED_TRACE(version);
        game.server.greeting = greeting(version);
        const int client = game.server.clientCount();
        open();
        ASSERT_TRUE(runUntil([this] { return online->LoginPanel->isVisible(); }));
        EXPECT_EQ(status(), "Login");
        EXPECT_TRUE(online->Lobby.Button11->isVisible());
        // Timer4 runs from creation until a readable greeting arrives; here it must be off.
        EXPECT_FALSE(online->Session.Timer4.enabled());
        ASSERT_TRUE(game.server.waitForLines(client, 1));
        EXPECT_EQ(game.server.received(client).front(), "GET Info");
        EXPECT_EQ(online->Session.LastSent, "GET Info");
        // Each window is deleted before the next open; the fixture's destructor deletes the last
        // one.
        delete online.data();
    }
}

TEST_F(Greeting, ANewerVersionOffersTheUpdateAndYesStartsUpdaterAndEndsTheGame)
{
    game.server.greeting = greeting(GetVersionInt() + 1);
    // The check runs while the question is showing, so the connection and both timers must already
    // be stopped before it is asked.
    support::dialogs().answer(BoxAnswer::Yes, [this] {
        EXPECT_FALSE(online->Session.ServiceClient->Connected()) << "closed before the box";
        EXPECT_FALSE(online->Session.ClientTimer.enabled());
        EXPECT_FALSE(online->Session.Timer4.enabled());
    });
    open();
    // The wait's result is not checked here; the next line asserts it.
    runUntil([] { return platform::applicationTerminated(); });
    ASSERT_TRUE(platform::applicationTerminated());
    const auto& box = support::dialogs().boxes().at(0);
    EXPECT_EQ(box.kind, BoxKind::Confirmation);
    EXPECT_EQ(box.buttons, BoxButtons::YesNo);
    EXPECT_EQ(box.text, "A new version of Brimfall is available.\rUpdate now?");
    ASSERT_EQ(support::shell().calls.size(), 1u);
    EXPECT_EQ(support::shell().calls[0].kind, support::RecordingShell::Call::Program);
    EXPECT_EQ(support::shell().calls[0].target, programFolder + "Updater");
    EXPECT_EQ(support::shell().calls[0].workingFolder, programFolder);
    EXPECT_EQ(mainWindow.shown, 0);
    // With a newer version nothing is sent to the server, not even "GET Info".
    EXPECT_TRUE(game.server.received(0).empty());
}

TEST_F(Greeting, AnUpdaterThatCannotStartStillEndsTheGame)
{
    game.server.greeting = greeting(GetVersionInt() + 1);
    // The shell reports that the updater failed to start; the program must still end.
    support::shell().startSucceeds = false;
    support::dialogs().answer(BoxAnswer::Yes);
    open();
    runUntil([] { return platform::applicationTerminated(); });
    EXPECT_TRUE(platform::applicationTerminated());
}

TEST_F(Greeting, NoToTheUpdateShowsVersionTooOldInRedAt15PointsForFourSeconds)
{
    game.server.greeting = greeting(GetVersionInt() + 1);
    uint64_t answeredAt = 0;
    // The clock is read when the box is answered, so the wait is measured from the answer rather
    // than from the open.
    support::dialogs().answer(BoxAnswer::No, [&] { answeredAt = support::clock().now(); });
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kTooOld);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->color, kRed);
    // 20 pixels is what the test takes for 15 points, like 27 for 20 points below, a ratio of four
    // to three.
    EXPECT_EQ(end->pixels, 20) << "15 points";
    // The version text stays for 4000 ms after the answer before the main window returns.
    EXPECT_EQ(mainWindow.shownAt - answeredAt, 4000u);
    EXPECT_TRUE(released());
    EXPECT_EQ(handed(), nullptr);
}

// Runs once for each greeting below, each with the expected prefix but no readable number after
// it.
class UnreadableGreeting : public OnlineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableGreeting, ChangesNothingAndTheGreetingTimeOutEndsAt15Seconds)
{
    game.server.greeting = GetParam();
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    EXPECT_TRUE(game.server.received(0).empty()) << "nothing answered";
    const Sample* end = whenStatus(kConnTimeout);
    ASSERT_TRUE(end);
    // The 5 ms tolerance matches the watcher's 5 ms sampling period.
    EXPECT_NEAR(double(end->at), 15000, 5);
    EXPECT_EQ(end->color, kRed);
    // 40 pixels is the size the status label has at creation, so this end leaves the size alone.
    EXPECT_EQ(end->pixels, 40) << "size unchanged";
    // No other status appears before the timeout text.
    EXPECT_EQ(timeline.front().status, kConnecting);
    // 15000 ms to the timeout plus a 4000 ms wait gives 19000.
    EXPECT_EQ(mainWindow.shownAt, 19000u);
    EXPECT_TRUE(released());
}

// A letter before the digits, nothing after the prefix, a space between digits, and a lone minus.
INSTANTIATE_TEST_SUITE_P(Greeting, UnreadableGreeting,
                         ::testing::Values("Current version is x12", "Current version is", "Current version is 12 4",
                                           "Current version is -"));

TEST_F(Greeting, OnlyPositions20To25AreRead)
{
    // "0001001" read whole would be newer than the installed 100; its first six digits are 100.
    ASSERT_EQ(GetVersionInt(), 100);
    // "Current version is " is 19 characters, so positions 20 to 25 are the six characters after
    // it.
    game.server.greeting = "Current version is 0001001";
    open();
    EXPECT_TRUE(runUntil([this] { return online->LoginPanel->isVisible(); }));
}

// ---- the ends ------------------------------------------------------------------------

using Ends = OnlineTest;

TEST_F(Ends, ARefusedConnectShowsENoConnServerAndTheMainWindowComesBackAbout3500MsAfterTheClick)
{
    // A port that refuses connects, so the refusal comes back at once over loopback.
    support::RefusingPort refusing;
    pointAt(refusing.address());
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kNoConnServer);
    ASSERT_TRUE(end);
    // The refusal comes as soon as loopback answers the connect made at 500 ms.
    EXPECT_GE(end->at, 500u);
    // The upper bound leaves 1000 ms of slack after the connect for the refusal to be handled.
    EXPECT_LT(end->at, 1500u);
    EXPECT_EQ(end->color, kRed);
    EXPECT_EQ(end->pixels, 40);
    // This end waits 3000 ms rather than 4000: a refusal near 500 ms brings the main window back
    // at about 3500 ms.
    EXPECT_NEAR(double(mainWindow.shownAt - end->at), 3000, 5);
    EXPECT_TRUE(released());
}

TEST_F(Ends, AConnectThatIsNeverAnsweredShowsENoAnswerServer)
{
    // A port that never completes a connect, so the window gives up on its own.
    support::UnansweredPort hole;
    pointAt(hole.address());
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kNoAnswerServer);
    ASSERT_TRUE(end);
    // 500 ms to the connect plus 10000 ms without an answer.
    EXPECT_NEAR(double(end->at), 10500, 5);
    // 10500 plus a 3000 ms wait gives 13500.
    EXPECT_EQ(mainWindow.shownAt, 13500u);
    EXPECT_TRUE(released());
}

TEST_F(Ends, AnUnknownHostShowsENoConnServer)
{
    // A host name that cannot be resolved ends with the same text as a refused connect.
    pointAt("no..such..host:3311");
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    EXPECT_TRUE(whenStatus(kNoConnServer));
}

TEST_F(Ends, ASilentServerEndsByTheGreetingTimeOut)
{
    // An empty greeting makes the server send nothing after the connect.
    game.server.greeting.clear();
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    ASSERT_TRUE(whenStatus(kConnTimeout));
    EXPECT_NEAR(double(whenStatus(kConnTimeout)->at), 15000, 5);
    EXPECT_EQ(mainWindow.shownAt, 19000u);
    // The window must close the connection from its side.
    EXPECT_TRUE(game.server.waitForClose(0));
    EXPECT_TRUE(released());
}

TEST_F(Ends, LockedAsTheFirstLineShowsServerLockedOneSecondLaterInRedAt20Points)
{
    // LOCKED in place of a greeting ends the session through LockedTimer.
    game.server.greeting = "LOCKED";
    open();
    ASSERT_TRUE(runUntil([this] { return online->Session.LockedTimer.enabled(); }));
    const uint64_t lockedAt = support::clock().now();
    // Once LOCKED is read, the greeting and client timers are both stopped.
    EXPECT_FALSE(online->Session.Timer4.enabled());
    EXPECT_FALSE(online->Session.ClientTimer.enabled());
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kLocked);
    ASSERT_TRUE(end);
    // The locked text appears 1000 ms after LockedTimer starts.
    EXPECT_NEAR(double(end->at - lockedAt), 1000, 5);
    EXPECT_EQ(end->color, kRed);
    EXPECT_EQ(end->pixels, 27) << "20 points";
    // The main window returns 5000 ms after the start, so the text stays for 4000 ms.
    EXPECT_EQ(mainWindow.shownAt - lockedAt, 5000u);
    EXPECT_TRUE(game.server.waitForClose(0));
    EXPECT_TRUE(released());
}

TEST_F(Ends, LinesThatArrivedBeforeTheServerClosedAreStillRead)
{
    game.server.greeting.clear();
    // The server sends LOCKED and closes at once; the buffered line must still be read, so the
    // locked end wins over the timeout.
    game.server.onConnect = [this](int client) {
        game.server.sendLine(client, "LOCKED");
        game.server.close(client);
    };
    open();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    EXPECT_TRUE(whenStatus(kLocked));
    EXPECT_FALSE(whenStatus(kConnTimeout));
}

TEST_F(Ends, TheWatchdogStartsWithTheFirstGamesLineAlsoOnTheLogInPanel)
{
    // With answering off, "GET Info" gets no reply and the GAMES line is sent by hand.
    game.answering = false;
    toLogin();
    game.server.sendLine(0, "GAMES 1,2,3");
    ASSERT_TRUE(runUntil([this] { return online->Session.Timer3.enabled(); }));
    const uint64_t gamesAt = support::clock().now();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kTerminated);
    ASSERT_TRUE(end);
    // Without a second GAMES line the watchdog ends the session 8000 ms after the first.
    EXPECT_NEAR(double(end->at - gamesAt), 8000, 5);
    EXPECT_EQ(end->color, kRed);
    EXPECT_EQ(end->pixels, 40);
    EXPECT_TRUE(end->statusShown);
    EXPECT_FALSE(end->lobbyShown);
    // 8000 ms to the end plus a 4000 ms wait gives 12000.
    EXPECT_EQ(mainWindow.shownAt - gamesAt, 12000u);
    EXPECT_TRUE(released());
}

TEST_F(Ends, GamesLinesKeepTheLobbyAliveAndTheirEndStopsIt)
{
    toLobby();
    // GAMES lines every 4000 ms keep falling inside the watchdog's 8000 ms, so a full minute
    // passes with the lobby still up.
    game.sendGamesEvery(4000);
    run(60000);
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->Lobby.Shown());
    EXPECT_EQ(mainWindow.shown, 0);
    game.server.stopListening();
    game.server.close(0);
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    const Sample* end = whenStatus(kTerminated);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->statusShown);
    EXPECT_FALSE(end->lobbyShown);
    EXPECT_TRUE(released());
}

TEST_F(Ends, AServerThatClosesBetweenTheGreetingAndTheFirstGamesLineDoesNotStrandTheWindow)
{
    game.answering = false;
    toLogin();
    // No GAMES line has come yet, so the watchdog is still off.
    EXPECT_FALSE(online->Session.Timer3.enabled());
    game.server.close(0);
    // Closing the connection starts the watchdog within 2000 ms, so the window cannot wait forever
    // on the log-in panel.
    ASSERT_TRUE(runUntil([this] { return online->Session.Timer3.enabled(); }, 2000));
    const uint64_t closedAt = support::clock().now();
    watch();
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown == 1; }));
    ASSERT_TRUE(whenStatus(kTerminated));
    // The end still takes the watchdog's 8000 ms, counted from the close.
    EXPECT_NEAR(double(whenStatus(kTerminated)->at - closedAt), 8000, 5);
    EXPECT_TRUE(released());
}

TEST_F(Ends, DisconnectLeavesAtOnceWithoutALine)
{
    toLobby();
    // Lines the server has had from this connection so far; the count must not grow, so no goodbye
    // line is sent.
    const size_t before = sent().size();
    click(online->Lobby.Button11);
    EXPECT_EQ(mainWindow.shown, 1);
    EXPECT_FALSE(online->isVisible());
    EXPECT_EQ(handed(), nullptr);
    EXPECT_TRUE(released());
    EXPECT_TRUE(game.server.waitForClose(0));
    EXPECT_EQ(sent().size(), before);
}

// 0 is the window just opened, 1 the log-in panel, 2 the lobby.
class QuitPrompt : public OnlineTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuitPrompt, EndsTheWholeProgramWithoutALineInEveryStateOfTheWindow)
{
    if (GetParam() == 0)
        open();
    else if (GetParam() == 1)
        toLogin();
    else
        toLobby();
    const size_t before = sent().size();
    // No keeps both the window and the program; the second close with Yes ends the program.
    support::dialogs().answer(BoxAnswer::No);
    online->close();
    EXPECT_TRUE(online->isVisible());
    EXPECT_FALSE(platform::applicationTerminated());
    support::dialogs().answer(BoxAnswer::Yes);
    online->close();
    EXPECT_TRUE(platform::applicationTerminated());
    EXPECT_EQ(support::dialogs().boxes().back().text, "Do you really want to quit Brimfall?");
    EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Confirmation);
    // open() does not run the clock, so state 0 has not reached its 500 ms connect and the server
    // checks are skipped.
    if (GetParam() > 0) {
        EXPECT_TRUE(game.server.waitForClose(0));
        EXPECT_EQ(sent().size(), before);
    }
    EXPECT_EQ(mainWindow.shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, QuitPrompt, ::testing::Values(0, 1, 2));

// An end that comes while another handler of the window waits: the waiting
// handler touches nothing afterwards and the window is released once.
TEST_F(Ends, AnEndDuringALogInBoxReleasesTheWindowOnceAndTheBoxLeavesItAlone)
{
    toLogin();
    // The answer to "GET Info" includes a GAMES line, which starts the watchdog.
    ASSERT_TRUE(runUntil([this] { return online->Session.Timer3.enabled(); })) << "GET Info brought a GAMES line";
    online->LoginPanel->Username->setText("bob");
    online->LoginPanel->Password->setText("pw");
    click(online->LoginPanel->Button13);
    // The OK button stays disabled while the log-in waits for its answer.
    EXPECT_FALSE(online->LoginPanel->Button13->isEnabled());
    bool heldDuringTheBox = false;
    support::dialogs().answer(BoxAnswer::Ok, [&] {
        // 13000 ms cover the watchdog's 8000 ms and the 4000 ms wait after it, so the whole end
        // runs while the box is open.
        run(13000); // the watchdog's end runs to its tail while the box is open
        heldDuringTheBox = mainWindow.shown == 1 && online && !online->isVisible();
    });
    // Waits until the box has been answered and its handler has returned.
    ASSERT_TRUE(runUntil([] { return support::dialogs().pending() == 0; }));
    EXPECT_TRUE(heldDuringTheBox) << "not freed while the box waits";
    // A further second must bring no second main window and must leave the window released.
    run(1000);
    EXPECT_EQ(mainWindow.shown, 1);
    EXPECT_TRUE(released());
}

TEST_F(Ends, DisconnectDuringAnEndsWaitEndsOnceAndTheWaitingEndStops)
{
    toLobby();
    game.server.sendLine(0, "LOCKED");
    ASSERT_TRUE(runUntil([this] { return online->Session.LockedTimer.enabled(); }));
    // The click comes in the middle of the locked end's four seconds.
    platform::Timer clicker(3000);
    uint64_t clickedAt = 0;
    std::string shownThen;
    clicker.OnTimer = [&] {
        clicker.setEnabled(false);
        shownThen = status();
        clickedAt = support::clock().now();
        click(online->Lobby.Button11);
    };
    clicker.setEnabled(true);
    run(10000);
    EXPECT_EQ(shownThen, kLocked);
    EXPECT_EQ(mainWindow.shown, 1);
    // The main window comes back at the click and only once, so the locked end does not bring it
    // back a second time.
    EXPECT_EQ(mainWindow.shownAt, clickedAt);
    EXPECT_TRUE(released());
}

TEST_F(Ends, OnlyOneEndRunsWhenTheWatchdogFallsDueDuringTheLockedEnd)
{
    toLobby();
    // GAMES 1 starts the watchdog; after 5000 ms it falls due 3000 ms later, inside the locked
    // end's 1000 plus 4000 ms.
    game.server.sendLine(0, "GAMES 1");
    run(500);
    run(4500);
    game.server.sendLine(0, "LOCKED");
    ASSERT_TRUE(runUntil([this] { return online->Session.LockedTimer.enabled(); }));
    watch();
    // 12000 ms cover both the locked end and the watchdog's due time.
    run(12000);
    EXPECT_EQ(mainWindow.shown, 1);
    EXPECT_TRUE(whenStatus(kLocked));
    // The watchdog's text never shows, so only the locked end ran.
    EXPECT_FALSE(whenStatus(kTerminated));
    EXPECT_TRUE(released());
}

} // namespace
} // namespace online_test
