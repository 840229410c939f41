// A whole online match between two online windows in one process, paired
// by the scripted server on loopback: both log in and search level 1, the
// server starts them, both are ready and count down, a two-row clear sends
// "LINES 1" through the server into the other well, chat goes across, each
// side mirrors the other's well, and a loss returns both to the lobby.
#include "MatchFixture.h"
#include "tests/lan/WellCellSets.h"

#include <QTest>

namespace online_test {
namespace {

struct WholeOnlineMatch : OnlineMatchTest {
    QPointer<TOnline> other;

    ~WholeOnlineMatch() override
    {
        delete other.data();
        flushReleases();
    }

    // A second online window, logged in as name.
    TOnline& logIn(const std::string& name)
    {
        other = OpenOnlineWindow({&mainWindow, &registration, &mail, &whosOnline});
        EXPECT_TRUE(runUntil([this] { return other && other->LoginPanel->isVisible(); }));
        other->LoginPanel->Username->setText(QString::fromStdString(name));
        other->LoginPanel->Password->setText("secret");
        click(other->LoginPanel->Button13);
        EXPECT_TRUE(runUntil([this] { return other && other->Lobby.Shown(); }));
        return *other;
    }

    static OnlineMatch& matchOf(TOnline& window) { return static_cast<OnlineMatch&>(*window.Session.Match); }
    static OnlineMatchView& viewOf(TOnline& window) { return *window.MatchView; }
};

TEST_F(WholeOnlineMatch, FromTheLobbyThroughAttackChatAndMirrorsToTheLossThatReturnsBothToTheLobby)
{
    writeSettings(kAllOn);
    game.accounts["bob"] = {"secret", false};
    game.pairing = true;
    game.pieceDigits = std::string(300, '4'); // squares only
    TOnline& a = toLobby();
    TOnline& b = logIn("bob");
    OnlineMatch& ma = matchOf(a);
    OnlineMatch& mb = matchOf(b);

    // Both search level 1: the server pairs them, both are ready, both count down.
    click(a.Lobby.LevelButtons[0]);
    ASSERT_TRUE(game.server.waitForLines(0, 3));
    click(b.Lobby.LevelButtons[0]);
    ASSERT_TRUE(runUntil([&] { return ma.Well.Timer1.enabled() && mb.Well.Timer1.enabled(); }, 30000));
    EXPECT_EQ(game.opponent(0), 1);
    EXPECT_EQ(text(viewOf(a).LabelOpponent), "bob");
    EXPECT_EQ(text(viewOf(b).LabelOpponent), "alice");
    EXPECT_EQ(text(viewOf(b).LabelUsername), "bob");
    EXPECT_EQ(ma.Well.Level, 1);
    EXPECT_EQ(ma.Well.PieceSequence, mb.Well.PieceSequence);
    EXPECT_EQ(mainWindow.trackSwitches, 2);

    // Each asked to watch the other's well at the end of its count.
    ASSERT_TRUE(runUntil([&] { return viewOf(a).OpponentsField() && viewOf(b).OpponentsField(); }, 3000));
    EXPECT_TRUE(viewOf(a).OpponentsField()->IsOnline);

    // Five squares fill rows 18 and 19 of alice's well: a two-row clear.
    for (int column : {0, 2, 4, 6, 8})
        dropSquareAt(ma, a, column);
    ASSERT_TRUE(runUntil([&] { return ma.Well.Lines == 2 && !ma.Well.Clearing; }, 5000));
    const std::vector<std::string>& fromAlice = game.server.received(0);
    EXPECT_EQ(std::count(fromAlice.begin(), fromAlice.end(), "LINES 1"), 1);

    // Bob's well takes the opponent line in; no acknowledgement goes back.
    ASSERT_TRUE(runUntil([&] {
        int inRow19 = 0;
        for (const Cell& c : mb.Well.Cells)
            inRow19 += c.Top == 570;
        return inRow19 >= 9 && mb.Well.HoleLineCount == 1 && mb.Well.Timer2.enabled();
    }, 5000));
    const std::vector<std::string>& fromBob = game.server.received(1);
    EXPECT_EQ(std::count(fromBob.begin(), fromBob.end(), "Recieved Lines"), 0);
    for (const std::vector<std::string>* lines : {&fromAlice, &fromBob})
        for (const std::string& line : *lines)
            EXPECT_TRUE(line != "Level?" && line.rfind("We are", 0) != 0) << line;

    // Each mirror shows the other's settled cells; heights go across.
    ASSERT_TRUE(runUntil([&] { return match_test::mirrored(*viewOf(b).OpponentsField()) == match_test::settled(ma.Well); }, 5000));
    ASSERT_TRUE(runUntil([&] { return match_test::mirrored(*viewOf(a).OpponentsField()) == match_test::settled(mb.Well); }, 5000));
    ASSERT_TRUE(runUntil([&] {
        return ma.Screen.GegnerHeight == mb.Well.Height() * 30 && mb.Screen.GegnerHeight == ma.Well.Height() * 30;
    }, 5000));
    EXPECT_LT(ma.Screen.GegnerHeight, 600);

    // Chat both ways, under the opponent's name.
    QTest::keyClicks(&b, "hi there");
    QTest::keyClick(&b, Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return ma.Screen.ChatRecieve == "bob says: hi there"; }, 2000));
    QTest::keyClicks(&a, "ok");
    QTest::keyClick(&a, Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return mb.Screen.ChatRecieve == "alice says: ok"; }, 2000));

    support::screenshot(a, "online-match-running");
    support::screenshot(*viewOf(a).OpponentsField(), "online-match-mirror");

    // Alice stacks squares in the middle until one cannot fall: her loss,
    // bob's win. Each end screen is looked at while it shows.
    QPointer<TOnline> ap(&a), bp(&b);
    bool sawWin = false, sawLoss = false;
    platform::Timer look(100);
    look.OnTimer = [&] {
        if (!sawWin && bp && matchOf(*bp).Ending() && matchOf(*bp).PanelShown()) {
            sawWin = true;
            support::screenshot(*bp, "online-match-end-win");
            EXPECT_EQ(text(bp->StatusLabel), "You win!");
            EXPECT_EQ(matchOf(*bp).Screen.GegnerHeight, 0);
        }
        if (!sawLoss && ap && matchOf(*ap).Well.LooseCount == 200 && ap->StatusLabel->isVisible()) {
            sawLoss = true;
            support::screenshot(*ap, "online-match-end-loss");
            EXPECT_EQ(text(ap->StatusLabel), "You lose!");
        }
    };
    look.setEnabled(true);
    for (int i = 0; i < 15 && ma.PanelShown() && !ma.Ending(); ++i)
        dropSquareAt(ma, a, 4);
    ASSERT_TRUE(runUntil([&] { return a.Lobby.Shown() && b.Lobby.Shown(); }, 15000));
    look.setEnabled(false);
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
    EXPECT_EQ(std::count(fromAlice.begin(), fromAlice.end(), "LOOSE"), 1);
    EXPECT_EQ(game.opponent(0), -1) << "the pair has ended";

    // Both are back in their lobbies, still connected, without a mirror.
    for (TOnline* w : {&a, &b}) {
        EXPECT_FALSE(matchOf(*w).PanelShown());
        EXPECT_FALSE(viewOf(*w).OpponentsField());
        EXPECT_FALSE(matchOf(*w).MatchStarted);
        EXPECT_TRUE(w->Session.ServiceClient && w->Session.ServiceClient->Connected());
    }
    EXPECT_EQ(mainWindow.shown, 0);
    support::screenshot(a, "online-match-back-in-the-lobby");

    // And they can play again.
    click(b.Lobby.LevelButtons[1]);
    click(a.Lobby.LevelButtons[1]);
    ASSERT_TRUE(runUntil([&] { return ma.Well.Timer1.enabled() && mb.Well.Timer1.enabled(); }, 30000));
    EXPECT_EQ(ma.Well.Level, 2);
    EXPECT_EQ(ma.Well.Lines, 0);
}

} // namespace
} // namespace online_test
