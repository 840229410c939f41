// The poll of the online window (one line per tick, the cut at "|"),
// "REPEAT" both ways, and what the registration and mail windows ask of it.
#include "OnlineFixture.h"
#include "tolvex/Tolvex.h"

namespace online_test {
namespace {

using Poll = OnlineTest;

// Two lines are queued, but one tick reads only the first, and the news shows only the part before
// the "|".
TEST_F(Poll, ReadsOneLinePerTickAndCutsAtTheFirstBar)
{
    toLobby();
    const std::string playersBefore = text(online->Lobby.PlayerOnline);
    game.server.sendLine(0, "NEWS abc|def");
    game.server.sendLine(0, "PLAYERONLINE 7");
    ASSERT_TRUE(runUntil([this] { return online->Lobby.RichEdit1->toPlainText() == "abc"; }));
    EXPECT_EQ(text(online->Lobby.PlayerOnline), playersBefore) << "the second line waits for the next tick";
    // By 250 ms the next tick has read the player count.
    run(250);
    EXPECT_EQ(text(online->Lobby.PlayerOnline), "Players online: 7");
}

TEST_F(Poll, UnmatchedLinesInTheLobbyDrawOneRepeatUntilTheWindowSendsAnotherLine)
{
    toLobby();
    game.answering = false;
    const size_t before = sent().size();
    // Four lines the lobby doesn't match: a leading bar, a height report, "REPEAT" itself, and a
    // log-in answer with a trailing blank. Together they draw one "REPEAT" until the button click
    // sends "WHOS ONLINE", after which the next one draws another.
    serve({"|starts with a bar", "HEIGHT 17", "REPEAT", "LOGIN CORRECT "});
    click(online->Lobby.Button15);
    serve({"REPEAT"});
    ASSERT_TRUE(serverGot(before + 3));
    run(500);
    EXPECT_EQ(std::vector<std::string>(sent().begin() + long(before), sent().end()),
              (std::vector<std::string>{"REPEAT", "WHOS ONLINE", "REPEAT"}));
    EXPECT_TRUE(online->Lobby.Shown());
}

TEST_F(Poll, LogInCorrectWithATrailingBlankIsNoMatchAndTheLogInPanelStays)
{
    toLogin();
    game.answering = false;
    online->LoginPanel->Username->setText("alice");
    online->LoginPanel->Password->setText("secret");
    click(online->LoginPanel->Button13);
    // The trailing blank keeps this from matching, so the window answers with "REPEAT" and stays
    // on the log-in panel.
    serve({"LOGIN CORRECT "});
    ASSERT_TRUE(serverGot(3));
    EXPECT_EQ(lastSent(), "REPEAT");
    EXPECT_TRUE(online->LoginPanel->isVisible());
    EXPECT_FALSE(online->Lobby.Shown());
}

TEST_F(Poll, TheLastLineCanBeSentAgainUnchanged)
{
    toLobby();
    const size_t before = sent().size();
    online->Session.send("HEIGHT 17");
    // Sends LastSent again unchanged, so the server sees the same line twice.
    online->Session.SendLastAgain();
    ASSERT_TRUE(serverGot(before + 2));
    EXPECT_EQ(std::vector<std::string>(sent().begin() + long(before), sent().end()),
              (std::vector<std::string>{"HEIGHT 17", "HEIGHT 17"}));
    EXPECT_EQ(online->Session.LastSent, "HEIGHT 17");
}

TEST_F(Poll, EveryLineGoesOutWithoutALineBreakInside)
{
    toLobby();
    const size_t before = sent().size();
    // CR and LF are removed, so "CHAT a\r\nQUIT" goes out as the single line "CHAT aQUIT".
    online->Session.send("CHAT a\r\nQUIT");
    ASSERT_TRUE(serverGot(before + 1));
    EXPECT_EQ(lastSent(), "CHAT aQUIT");
}

// ---- the registration and mail windows ---------------------------------------------

using Neighbours = OnlineTest;

TEST_F(Neighbours, RegisterHidesTheWindowTheReaderGoesOnAndTheRegistrationShowsItAgain)
{
    toLogin();
    // The register button hides the window and shows the registration window, while the connection
    // stays up.
    click(online->LoginPanel->Button14);
    EXPECT_FALSE(online->isVisible());
    EXPECT_EQ(registration.calls, std::vector<std::string>{"show"});
    run(2000);
    EXPECT_TRUE(online->Session.ServiceClient->Connected());
    ASSERT_EQ(registration.OnlineWindow(), online.data());
    registration.OnlineWindow()->SendRegister("bob", "hunter22", "bob@x.example", "h4sh");
    registration.OnlineWindow()->ShowOnlineWindow();
    EXPECT_TRUE(online->isVisible());
    ASSERT_TRUE(serverGot(2));
    // The password goes out as its MD5 hash, with the language appended as the last field.
    EXPECT_EQ(lastSent(), "REGISTER bob;" + md5("hunter22") + ";bob@x.example;h4sh;English");
    EXPECT_EQ(online->Session.LastSent, lastSent());
    // Each server answer is passed on to the registration window, in order.
    serve({"USERNAME EXISTS", "MAIL EXISTS", "REGISTERED"});
    EXPECT_EQ(registration.calls, (std::vector<std::string>{"show", "username exists", "mail exists", "registered"}));
}

TEST_F(Neighbours, TheMailWindowDisablesTheWindowAndReadsTheLogInName)
{
    toLobby();
    // The mail button disables the window but leaves it visible.
    click(online->Lobby.Button12);
    EXPECT_EQ(mail.shown, 1);
    EXPECT_FALSE(online->isEnabled());
    EXPECT_TRUE(online->isVisible());
    ASSERT_EQ(mail.OnlineWindow(), online.data());
    EXPECT_EQ(mail.OnlineWindow()->LoginName(), "alice");
    mail.OnlineWindow()->EnableOnlineWindow();
    EXPECT_TRUE(online->isEnabled());
}

TEST_F(Neighbours, AnEndedWindowIsWithdrawnFromTheRegistrationAndMailWindows)
{
    toLobby();
    // Ending the window withdraws it, so handed() gives null.
    click(online->Lobby.Button11);
    EXPECT_EQ(handed(), nullptr);
}

TEST_F(Neighbours, AWindowFreedAfterTheNextWasMadeLeavesTheNextOneHanded)
{
    toLobby();
    click(online->Lobby.Button11);
    QPointer<TOnline> first = online;
    open();
    ASSERT_TRUE(first) << "not freed yet";
    // Freeing the first window must not withdraw the second, which stays handed.
    flushReleases();
    EXPECT_FALSE(first);
    EXPECT_EQ(handed(), online.data());
}

} // namespace
} // namespace online_test
