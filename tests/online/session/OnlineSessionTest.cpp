// The online session and the online match's rules without any window:
// server lines in, state and the window's few hooks out, on the virtual
// clock against the scripted game server on loopback.
#include "common/game/Config.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "online/session/OnlineLinks.h"
#include "online/session/OnlineMatch.h"
#include "online/session/OnlineSession.h"
#include "platform/core/AppLifetime.h"
#include "quilmar/Quilmar.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Place = OnlineScreen::Place;

// Status texts the session is expected to show at its ends.
const std::string kLocked = "The server is closed for maintenance. Please try again later.";
const std::string kTooOld = "Your version of Brimfall is too old for the server.";
// A START line that names level 3 and the opponent bob.
const std::string kStart = "START 3;bob;4444444444444444444444444444444444444444";

// Stands in for the main window, counting how often it is shown and recording when on the test
// clock.
struct CountingMain : MainWindowLink {
    int shown = 0;
    uint64_t shownAt = 0;
    int trackSwitches = 0;
    void ShowMainWindow() override
    {
        ++shown;
        shownAt = support::clock().now();
    }
    void SwitchToInGameTrack() override { ++trackSwitches; }
    // There is no real widget, so the session is handed null.
    QWidget* MainWindow() override { return nullptr; }
};

// Records the registration calls in order as words instead of showing anything.
struct SilentRegistration : RegistrationLink {
    std::vector<std::string> calls;
    void ShowRegistration() override { calls.push_back("show"); }
    void UsernameExists() override { calls.push_back("username exists"); }
    void MailExists() override { calls.push_back("mail exists"); }
    void Registered() override { calls.push_back("registered"); }
};

struct SessionTest : ::testing::Test {
    // Matches the game's own version by default; a test sets it higher before open() to reach the
    // update prompt.
    int serverVersion = GetVersionInt();
    std::unique_ptr<support::ScriptedGameServer> game;
    CountingMain main;
    SilentRegistration registration;
    std::unique_ptr<OnlineSession> s;
    std::string programFolder = support::tempFolder() + "program/";
    std::string userData = support::tempFolder() + "data/";
    // What the session asked of its window.
    std::vector<OnlineFocus> focus;
    std::vector<std::vector<std::string>> whosOnline;
    // Counters for the session's window hooks, each raised by a lambda set in open().
    int windowGone = 0, released = 0, broughtToFront = 0;
    // Returned by TypedUserName; it stays empty until a test sets a name.
    std::string typedName;
    // Every state the session drew, with the match's state beside it: the
    // waits of the ends and of the count run inside the handlers.
    struct Shot {
        // The clock time of the OnChanged call that drew this state.
        uint64_t at = 0;
        // A copy of the screen, since later changes overwrite s->Screen.
        OnlineScreen screen;
        bool panels = false;
        int32_t gegnerHeight = 0;
    };
    std::vector<Shot> shots;
    // Returns the earliest shot that passes, or null. The pointer stays valid only until shots
    // grows or is cleared.
    const Shot* first(const std::function<bool(const Shot&)>& wanted) const
    {
        for (const Shot& shot : shots)
            if (wanted(shot))
                return &shot;
        return nullptr;
    }
    const Shot* firstStatus(const std::string& text) const
    {
        return first([&](const Shot& shot) { return shot.screen.StatusText == text; });
    }

    SessionTest()
    {
        // Copies the shipped English language file into the program folder, so LangText returns
        // real texts.
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/English.lng";
        writeBytes(programFolder + "lang/English.lng", readBytes(source));
        session() = Session{programFolder, userData, "English"};
        // Sounds, chat, watching and sharing wells on.
        writeBytes(userData + "Settings.dat", recordBytes({"1", "1", "1", "0", "1", "1", "1", "English"}));
    }
    ~SessionTest() override
    {
        // The session goes first, and then the posted deferred deletions run, so objects released
        // with deleteLater are freed before the next test.
        s.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The session as the window's creation makes it, with its match.
    OnlineSession& open()
    {
        // Makes a new server for each open(), so a test that opens twice gets one with the current
        // serverVersion.
        game = std::make_unique<support::ScriptedGameServer>(serverVersion);
        game->accounts["alice"] = {"secret", false};
        // Two names, which the lobby shows as "Players online: 2".
        game->playersOnline = {"bob", "alice"};
        // "GAMES" every 4 s keeps the watchdog quiet.
        game->sendGamesEvery(4000);
        // The settings point the game server at the scripted server's loopback address; the web
        // host is only a name here.
        writeBytes(programFolder + "Brimfall.ini",
                   "[General]\nGameServerHost=" + game->server.address() + "\nWebHost=www.morvino.example\n");
        LoadConfig(programFolder);
        s = std::make_unique<OnlineSession>(&main, &registration);
        // Records every change with the match's panel state and opponent height beside it, so
        // tests can read states that appear and vanish within one tick.
        s->OnChanged = [this] {
            Shot shot{support::clock().now(), s->Screen};
            // The cast yields null before the match is installed, and the match fields then keep
            // their defaults.
            if (auto* m = dynamic_cast<OnlineMatch*>(s->Match.get())) {
                shot.panels = m->PanelShown();
                shot.gegnerHeight = m->Screen.GegnerHeight;
            }
            shots.push_back(shot);
        };
        s->WindowGoes = [this] { ++windowGone; };
        s->ReleaseWindow = [this] { ++released; };
        s->MoveFocus = [this](OnlineFocus f) { focus.push_back(f); };
        s->BringToFront = [this] { ++broughtToFront; };
        s->TypedUserName = [this] { return typedName; };
        s->ShowWhosOnline = [this](const std::vector<std::string>& names) { whosOnline.push_back(names); };
        // Heights are measured in cells of this size, so the 600 checked after a win equals 20
        // cells.
        s->CellSize = 30;
        s->ReadSwitches();
        // The match is installed before MakeClient, so lines the client hands on find a match to
        // go to.
        s->Match = std::make_unique<OnlineMatch>(*s);
        s->MakeClient();
        return *s;
    }
    // static_cast suffices because open() always installs an OnlineMatch.
    OnlineMatch& match() { return static_cast<OnlineMatch&>(*s->Match); }
    const OnlineScreen& screen() const { return s->Screen; }

    // Advances the clock by ms, using a condition that never holds.
    static void run(uint32_t ms) { support::clock().waitUntil([] { return false; }, ms); }
    static bool runUntil(const std::function<bool()>& done, uint32_t ms = 20000)
    {
        return support::clock().waitUntil(done, ms);
    }
    // The lines the server received on connection 0, the only client in these tests.
    const std::vector<std::string>& sent() const { return game->server.received(0); }
    bool sentLine(const std::string& line) const
    {
        return std::find(sent().begin(), sent().end(), line) != sent().end();
    }
    // The server's lines, read one per tick.
    void serve(const std::vector<std::string>& lines)
    {
        // All lines are queued first. pumpUntil then waits until the client holds them all, the
        // next wait until it has read each one, and run(250) gives the session 250 ms more.
        for (const std::string& line : lines)
            game->server.sendLine(0, line);
        support::clock().pumpUntil([&] {
            // A client that is gone counts as done, so the wait cannot hang after the connection
            // closes.
            return !s->ServiceClient || s->ServiceClient->Pending() >= lines.size();
        });
        runUntil([this] { return !s->ServiceClient || s->ServiceClient->Pending() == 0; }, 5000);
        run(250);
    }

    void toLogin()
    {
        open();
        // The log-in panel appears with the greeting, and waitForLines then confirms that the
        // session's first line reached the server.
        ASSERT_TRUE(runUntil([this] { return screen().LoginPanelShown; }));
        ASSERT_TRUE(game->server.waitForLines(0, 1));
        ASSERT_TRUE(runUntil([this] { return !screen().Waiting[0].empty(); }, 2000)) << "the answer to GET Info";
    }
    void toLobby()
    {
        toLogin();
        s->LogIn("alice", "secret");
        ASSERT_TRUE(runUntil([this] { return screen().LobbyShown; }));
    }
};

// ---- the session ---------------------------------------------------------------

TEST_F(SessionTest, TheGreetingShowsTheLogInPanelAndTheLobbyLinesFillItsState)
{
    open();
    EXPECT_EQ(screen().StatusText, "Connecting to the server\x85");
    EXPECT_TRUE(screen().StatusVisible);
    EXPECT_EQ(screen().StatusAt, Place::Layout);
    EXPECT_FALSE(screen().LoginPanelShown);
    EXPECT_FALSE(screen().DisconnectShown);
    EXPECT_TRUE(s->Switches.ChatOn && s->Switches.ShowFieldOn && s->SpaceDropOn);

    ASSERT_TRUE(runUntil([this] { return screen().LoginPanelShown; }));
    EXPECT_EQ(screen().StatusText, "Login");
    EXPECT_TRUE(screen().DisconnectShown);
    EXPECT_FALSE(s->Timer4.enabled());
    EXPECT_EQ(focus, std::vector<OnlineFocus>{OnlineFocus::Username}) << "no name typed yet";
    ASSERT_TRUE(game->server.waitForLines(0, 1));
    EXPECT_EQ(sent()[0], "GET Info");

    // The answer: news, players online and the waiting counts; the watchdog starts.
    ASSERT_TRUE(runUntil([this] { return !screen().Waiting[0].empty() && screen().NewsSet > 0; }, 3000));
    EXPECT_EQ(screen().News, game->news);
    EXPECT_EQ(screen().PlayerOnline, "Players online: 2");
    EXPECT_TRUE(s->Timer3.enabled());
    // With three counts, level 1 shows "3 waiting" and level 3 shows "1 waiting".
    serve({"GAMES 3,0,1"});
    EXPECT_EQ(screen().Waiting[0], "3 waiting");
    EXPECT_EQ(screen().Waiting[2], "1 waiting");
    EXPECT_EQ(screen().Waiting[8], " waiting") << "a count the line lacks";
    EXPECT_FALSE(screen().LobbyShown) << "the lobby waits for the log-in";
}

TEST_F(SessionTest, TheLogInDisablesItsButtonsAndItsAnswerOpensTheLobbyAndStoresTheName)
{
    toLogin();
    // The name is set before LogIn, and the registry is checked for it at the end.
    typedName = "alice";
    s->LogIn("alice", "secret");
    EXPECT_FALSE(screen().DisconnectEnabled);
    EXPECT_FALSE(screen().LoginButtonsEnabled);
    // "LOGIN alice;" is 12 characters; the hash follows it.
    EXPECT_EQ(s->LastSent.substr(0, 12), "LOGIN alice;");
    EXPECT_EQ(s->LoginName(), "alice");
    ASSERT_TRUE(runUntil([this] { return screen().LobbyShown; }));
    EXPECT_FALSE(screen().LoginPanelShown);
    EXPECT_FALSE(screen().StatusVisible);
    EXPECT_TRUE(screen().DisconnectShown && screen().DisconnectEnabled);
    EXPECT_FALSE(screen().CancelShown);
    EXPECT_EQ(focus.back(), OnlineFocus::LobbyFromLoginPanel);
    EXPECT_EQ(support::registry().readString(OnlineSession::RegistryKey, OnlineSession::LoginNameValue), "alice");
}

TEST_F(SessionTest, ARefusedLogInShowsOneErrorBoxAndEnablesTheButtonsAgain)
{
    toLogin();
    // The Ok answer is queued before the refusal arrives, so the error box closes.
    support::dialogs().answer(platform::BoxAnswer::Ok);
    s->LogIn("alice", "wrong");
    ASSERT_TRUE(runUntil([this] { return screen().LoginButtonsEnabled; }));
    // Exactly one box appears for the refusal.
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(screen().DisconnectEnabled);
    EXPECT_TRUE(screen().LoginPanelShown);
    EXPECT_FALSE(screen().LobbyShown);
}

TEST_F(SessionTest, ASearchRedsItsFrameAndItsCancelWhitensEveryFrame)
{
    toLobby();
    // Level buttons count from 1, so button 4 marks index 3 and sends "SEARCH 4".
    s->LevelButtonsClick(4);
    EXPECT_TRUE(screen().LevelSearched[3]);
    EXPECT_FALSE(screen().LevelLabelsEnabled);
    EXPECT_TRUE(screen().CancelShown);
    EXPECT_EQ(s->LastSent, "SEARCH 4");
    // Button10 is the cancel of the search.
    s->Button10Click();
    EXPECT_EQ(screen().LevelSearched, (std::array<bool, 9>{}));
    EXPECT_TRUE(screen().LevelLabelsEnabled);
    EXPECT_FALSE(screen().CancelShown);
    EXPECT_EQ(s->LastSent, "STOP SEARCH");
    s->LevelButtonsClick(0);
    s->LevelButtonsClick(10);
    EXPECT_EQ(s->LastSent, "STOP SEARCH") << "no level outside 1 to 9";
}

// Lobby lines, hostile ones among them: what the session sends back and
// what it hands on.
struct LobbyLineCase {
    const char* name;
    std::string line;
    std::vector<std::string> answers; // the lines sent back, in order
    // How many name lists reached ShowWhosOnline.
    int whosOnlineLists;
    // Whether the lobby still shows after the line.
    bool lobbyShown;
};

// Each case runs in a fresh SessionTest fixture.
class LobbyLines : public SessionTest, public ::testing::WithParamInterface<LobbyLineCase> {};

TEST_P(LobbyLines, AreAnsweredAndHandedOnAsTheLobbyReadsThem)
{
    toLobby();
    const size_t before = sent().size();
    // The line arrives after the log-in, so the lobby reader handles it.
    serve({GetParam().line});
    // Allows up to 500 ms for the expected answers to reach the server before they are compared.
    game->server.waitForLines(0, before + GetParam().answers.size(), 500);
    // Only the lines sent after the case's line are compared.
    EXPECT_EQ(std::vector<std::string>(sent().begin() + long(before), sent().end()), GetParam().answers);
    EXPECT_EQ(int(whosOnline.size()), GetParam().whosOnlineLists);
    EXPECT_EQ(screen().LobbyShown, GetParam().lobbyShown);
    EXPECT_FALSE(match().PanelShown()) << "no match began";
}

// Unknown lines, an exact-match line with a trailing blank, a match line outside a match and an
// empty text before '|' are all answered REPEAT. A START whose level is outside the game or
// missing is answered QUIT. WHOS ONLINE and oversized NEWS get no answer.
INSTANTIATE_TEST_SUITE_P(
    Session, LobbyLines,
    ::testing::Values(
        LobbyLineCase{"Unknown", "HELLO", {"REPEAT"}, 0, true},
        LobbyLineCase{"LoginCorrectWithATrailingBlank", "LOGIN CORRECT ", {"REPEAT"}, 0, true},
        LobbyLineCase{"LateMatchLine", "HEIGHT 12", {"REPEAT"}, 0, true},
        LobbyLineCase{"EmptyBeforeItsBar", "|whatever", {"REPEAT"}, 0, true},
        LobbyLineCase{"WhosOnline", "WHOS ONLINE bob;alice;", {}, 1, true},
        LobbyLineCase{"StartAtALevelTheGameDoesNotHave", "START 12;bob;4444", {"QUIT"}, 0, true},
        LobbyLineCase{"StartWithoutALevel", "START ;bob;4444", {"QUIT"}, 0, true},
        LobbyLineCase{"OversizedNews", "NEWS " + std::string(5000, 'x'), {}, 0, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SessionTest, LockedEndsTheSessionWithItsTextAndTheCommonTail)
{
    open();
    // The greeting is set right after open(), before the clock runs, so LOCKED is the first
    // greeting the session reads.
    game->server.greeting = "LOCKED";
    ASSERT_TRUE(runUntil([this] { return s->LockedTimer.enabled(); }));
    // Times are measured from the moment LockedTimer is seen on: the locked text shows 1000 ms
    // later, and the main window 4000 ms after that.
    const uint64_t lockedAt = support::clock().now();
    ASSERT_TRUE(runUntil([this] { return main.shown == 1; }, 6000));
    const Shot* end = firstStatus(kLocked);
    ASSERT_TRUE(end);
    EXPECT_NEAR(double(end->at - lockedAt), 1000, 5);
    EXPECT_EQ(end->screen.StatusColor, OnlineScreen::Red);
    EXPECT_EQ(end->screen.StatusPoints, 20);
    EXPECT_NEAR(double(main.shownAt - end->at), 4000, 5);
    EXPECT_TRUE(s->Ending());
    EXPECT_EQ(windowGone, 1);
    EXPECT_EQ(released, 1);
    // ASSERT guards end because firstStatus returns null when no shot carries the text.
    EXPECT_FALSE(s->ServiceClient) << "freed and forgotten";
}

TEST_F(SessionTest, TheRefusedUpdateEndsWithItsTextAndTheAcceptedOneStartsUpdater)
{
    // A server one version ahead leads to the update prompt.
    serverVersion = GetVersionInt() + 1;
    bool closedBeforeTheBox = false;
    // The callback runs when the box shows and records whether the connection and ClientTimer were
    // already stopped.
    support::dialogs().answer(platform::BoxAnswer::No, [this, &closedBeforeTheBox] {
        closedBeforeTheBox = !s->ServiceClient->Connected() && !s->ClientTimer.enabled();
    });
    open();
    ASSERT_TRUE(runUntil([this] { return main.shown == 1; }, 10000));
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Confirmation);
    // The box text joins two language texts with a carriage return.
    EXPECT_EQ(support::dialogs().boxes()[0].text, LangText("ONUpdate") + "\r" + LangText("UpdatePrompt"));
    EXPECT_TRUE(closedBeforeTheBox);
    const Shot* end = firstStatus(kTooOld);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->screen.StatusPoints, 15);
    EXPECT_EQ(end->screen.StatusColor, OnlineScreen::Red);
    EXPECT_NEAR(double(main.shownAt - end->at), 4000, 5);
    // After No, no shell call is made and Updater is not started.
    EXPECT_TRUE(support::shell().calls.empty());

    // A second session, this time answered Yes.
    s.reset();
    support::dialogs().answer(platform::BoxAnswer::Yes);
    open();
    // Yes starts Updater in the program folder and ends the application, and the main window is
    // not shown again.
    runUntil([] { return platform::applicationTerminated(); });
    ASSERT_TRUE(platform::applicationTerminated());
    ASSERT_EQ(support::shell().calls.size(), 1u);
    EXPECT_EQ(support::shell().calls[0].target, programFolder + "Updater");
    EXPECT_EQ(support::shell().calls[0].workingFolder, programFolder);
    EXPECT_EQ(main.shown, 1) << "no tail: the game ends";
    // Clears the terminated flag so that later tests run.
    platform::resetTerminated();
}

// ---- the match rules -------------------------------------------------------------

TEST_F(SessionTest, AMatchRunsFromStartThroughTheCountdownToAWinAndTheLobbyComesBack)
{
    toLobby();
    // Searches level 3, the level kStart names.
    s->LevelButtonsClick(3);
    serve({kStart});
    OnlineMatch& m = match();
    EXPECT_TRUE(m.PanelShown());
    EXPECT_TRUE(m.MatchStarted);
    EXPECT_FALSE(m.OpponentReady);
    EXPECT_TRUE(m.RefusesClose());
    EXPECT_EQ(m.OpponentName, "bob");
    EXPECT_EQ(m.OwnName, "alice");
    EXPECT_FALSE(screen().LobbyShown);
    EXPECT_FALSE(screen().CancelShown);
    EXPECT_EQ(screen().LevelSearched, (std::array<bool, 9>{})) << "the search ended";
    // The session answers START with READY at once.
    EXPECT_EQ(s->LastSent, "READY");
    EXPECT_EQ(focus.back(), OnlineFocus::Window);
    EXPECT_FALSE(m.Well.Timer1.enabled());

    // "READY": the count over the well (it runs inside the tick that read
    // the line), then play.
    serve({"READY"});
    EXPECT_TRUE(m.OpponentReady);
    EXPECT_EQ(broughtToFront, 1);
    // The countdown shots are found by their text; "5", "3" and "1" lie 2000 and 4000 ms apart,
    // one second per step.
    const Shot* five = firstStatus("5");
    const Shot* three = firstStatus("3");
    const Shot* one = firstStatus("1");
    ASSERT_TRUE(five && three && one);
    EXPECT_EQ(five->screen.StatusAt, Place::OverWell);
    EXPECT_EQ(five->screen.StatusPoints, OnlineMatch::CountdownPoints);
    EXPECT_TRUE(five->screen.StatusVisible);
    EXPECT_EQ(five->screen.StatusColor, MatchScreen::Green);
    EXPECT_EQ(three->screen.StatusColor, OnlineMatch::Yellow);
    EXPECT_EQ(one->screen.StatusColor, MatchScreen::Red);
    EXPECT_EQ(three->at - five->at, 2000u);
    EXPECT_EQ(one->at - five->at, 4000u);
    EXPECT_TRUE(m.Well.Timer1.enabled());
    EXPECT_FALSE(screen().StatusVisible);
    EXPECT_EQ(screen().StatusAt, Place::Normal);
    EXPECT_EQ(screen().StatusPoints, OnlineScreen::LayoutPoints);
    // Closing is refused from the START until the count ends.
    EXPECT_FALSE(m.RefusesClose());
    // After the count the session asks to see the opponent's field.
    EXPECT_TRUE(sentLine("GET FIELD YES"));
    EXPECT_EQ(main.trackSwitches, 1);

    // The opponent's loss: the win text over the well for 4 s, then the lobby.
    shots.clear();
    serve({"LOOSE"});
    const Shot* win = firstStatus("You win!");
    ASSERT_TRUE(win);
    EXPECT_EQ(win->screen.StatusColor, MatchScreen::Green);
    EXPECT_EQ(win->screen.StatusAt, Place::OverWell);
    EXPECT_TRUE(win->panels);
    EXPECT_EQ(win->gegnerHeight, 0);
    const Shot* lobby = first([](const Shot& shot) { return shot.screen.LobbyShown; });
    ASSERT_TRUE(lobby);
    // The lobby shows 4000 ms after the win text.
    EXPECT_EQ(lobby->at - win->at, 4000u);
    EXPECT_FALSE(m.PanelShown());
    EXPECT_FALSE(m.MatchStarted);
    EXPECT_FALSE(m.OpponentReady);
    EXPECT_FALSE(m.Well.Timer1.enabled());
    EXPECT_FALSE(screen().StatusVisible);
    // The opponent height is back at 600 once the lobby shows, although the win shot held 0.
    EXPECT_EQ(m.Screen.GegnerHeight, 600);
    EXPECT_TRUE(s->ServiceClient->Connected()) << "the connection stays";
    EXPECT_EQ(main.shown, 0);
}

TEST_F(SessionTest, TheLeavePromptAnsweredYesSendsQuitAndReturnsToTheLobby)
{
    toLobby();
    // START and READY are served together, so the count runs and play begins within the wait
    // below.
    serve({kStart, "READY"});
    OnlineMatch& m = match();
    ASSERT_TRUE(runUntil([&] { return m.Well.Timer1.enabled(); }, 6000));
    // No is answered first, so the match goes on; the second click is answered Yes.
    support::dialogs().answer(platform::BoxAnswer::No);
    m.MenuButtonClick();
    EXPECT_TRUE(m.PanelShown()) << "No: the match goes on";
    support::dialogs().answer(platform::BoxAnswer::Yes);
    m.MenuButtonClick();
    // One box per click, the second a warning with the leave prompt.
    ASSERT_EQ(support::dialogs().boxes().size(), 2u);
    EXPECT_EQ(support::dialogs().boxes()[1].kind, platform::BoxKind::Warning);
    EXPECT_EQ(support::dialogs().boxes()[1].text, LangText("MPLeavePrompt"));
    EXPECT_EQ(s->LastSent, "QUIT");
    EXPECT_FALSE(m.PanelShown());
    EXPECT_TRUE(screen().LobbyShown);
    EXPECT_EQ(m.Screen.ButtonsLeft, 1u) << "the match buttons take their leave colour";
}

TEST_F(SessionTest, TheOpponentsWellOpensOncePerMatchAndGoesWithTheMatch)
{
    int opened = 0, releasedMirrors = 0;
    toLobby();
    // The hooks are set after toLobby, because open() creates the match they belong to.
    match().OpenMirrorWindow = [&] { ++opened; };
    match().ReleaseMirror = [&] { ++releasedMirrors; };
    serve({kStart, "SEND FIELD", "SEND FIELD"});
    EXPECT_EQ(opened, 1) << "a repeated SEND FIELD opens no second one";
    serve({"QUIT"});
    // QUIT ends the match, and 4100 ms covers the 4 s wait before the lobby shows.
    ASSERT_TRUE(runUntil([this] { return screen().LobbyShown; }, 4100));
    EXPECT_EQ(releasedMirrors, 1);
    serve({kStart, "SEND FIELD"});
    EXPECT_EQ(opened, 2) << "the next match may open its own";
}

TEST_F(SessionTest, TheLostConnectionStopsTheMatchAndEndsTheSession)
{
    toLobby();
    serve({kStart, "READY"});
    OnlineMatch& m = match();
    ASSERT_TRUE(runUntil([&] { return m.Well.Timer1.enabled(); }, 6000));
    // Cleared so that firstStatus sees only the shots after the drop.
    shots.clear();
    // The height report finds the link dropped: one box, however often it writes.
    support::dialogs().expectError();
    // Closing the server's side of connection 0 drops the link during play.
    game->server.close(0);
    // ReleaseWindow firing marks the end of the session; the wait allows up to 14 s on the clock.
    ASSERT_TRUE(runUntil([this] { return released == 1; }, 14000));
    const Shot* end = firstStatus("Connection to the server lost.");
    ASSERT_TRUE(end);
    // The match panels are already gone when the lost text shows.
    EXPECT_FALSE(end->panels);
    EXPECT_FALSE(end->screen.LobbyShown);
    EXPECT_TRUE(end->screen.StatusVisible);
    EXPECT_EQ(end->screen.StatusColor, OnlineScreen::Red);
    EXPECT_NEAR(double(main.shownAt - end->at), 4000, 5);
    EXPECT_FALSE(m.Well.Timer1.enabled());
    EXPECT_EQ(main.shown, 1);
}

} // namespace
