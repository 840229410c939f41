// A whole match between two main windows of the game in one process over
// loopback: Host Game and Search, the handshake, the start line, shared
// pieces, a two-row clear that attacks and is acknowledged, the opponent
// line entering the other well, heights, chat both ways, the mirrors, and
// the loss that is the other side's win.
#include "tests/lan/LanFixture.h"
#include "tests/lan/WellCellSets.h"


namespace {

struct WholeMatch : LanTest {
    // The falling square goes to column (its left half) and drops.
    void dropSquareAt(TNetworkGame& w, int column)
    {
        MatchWell& well = w.Match.Well;
        ASSERT_TRUE(waitFor([&] { return (well.PieceFalling && well.Timer1.enabled()) || w.Match.Ending(); }));
        if (w.Match.Ending())
            return;
        ASSERT_EQ(well.PieceType, 4);
        const int from = well.ColumnOf(well.PieceBlock(0));
        for (int c = from; c > column; --c)
            support::pressKey(w, Qt::Key_Left);
        for (int c = from; c < column; ++c)
            support::pressKey(w, Qt::Key_Right);
        support::pressKey(w, Qt::Key_Space);
    }
};

TEST_F(WholeMatch, FromTheLobbyThroughAttackAndChatToTheLossThatIsTheOtherSidesWin)
{
    writeSettings({"1", "1", "1", "0", "1", "1", "1", "English"});
    TMainForm& host = makeForm();
    TMainForm& guest = makeForm();
    startMatch(host, guest, {4}, "1");
    TNetworkGame& h = *match(host);
    TNetworkGame& g = *match(guest);
    std::vector<std::string> hostHeard;
    h.Match.OnLineTaken = [&](const std::string& line) { hostHeard.push_back(line); };

    // The lobby handed over: the menus are hidden, both play level 1 with one sequence.
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(guest.isVisible());
    EXPECT_TRUE(h.isVisible());
    EXPECT_TRUE(g.isVisible());
    EXPECT_TRUE(h.Match.IsHost);
    EXPECT_FALSE(g.Match.IsHost);
    EXPECT_EQ(g.Match.Level, 1);
    EXPECT_EQ(g.Match.Well.PieceSequence, h.Match.Well.PieceSequence);
    EXPECT_EQ(g.Match.Well.PieceSequence.size(), 2048u);
    EXPECT_EQ(host.GameMusic.ThemePlayCount, 1) << "the music switched to the in-game track";
    EXPECT_EQ(guest.GameMusic.ThemePlayCount, 1);
    EXPECT_FALSE(host.Lobby().Session.Listening());
    EXPECT_FALSE(guest.Lobby().Session.HasClient());

    // Each side asked to watch the other's well, and each window opened.
    ASSERT_TRUE(waitFor([&] { return h.OpponentsField() && g.OpponentsField(); }, 2000));

    // Five squares fill rows 18 and 19 of the host's well: a two-row clear.
    for (int column : {0, 2, 4, 6, 8})
        dropSquareAt(h, column);
    ASSERT_TRUE(waitFor([&] { return h.Match.Well.Lines == 2 && !h.Match.Well.Clearing; }));
    EXPECT_GT(h.Match.Well.Score, 225) << "the clear and the drop rows at level 1";
    EXPECT_EQ(h.Match.Well.BlockCount(), 4) << "only the next square is left";

    // The guest acknowledges "LINES 1" and takes the opponent line in.
    ASSERT_TRUE(waitFor([&] {
        return std::count(hostHeard.begin(), hostHeard.end(), "Recieved Lines") == 1 &&
               !g.Match.Well.Clearing && g.Match.Well.Timer2.enabled();
    }));
    ASSERT_TRUE(waitFor([&] {
        int inRow19 = 0;
        for (const Cell& c : g.Match.Well.Cells)
            inRow19 += c.Top == 570;
        return inRow19 == 9 && g.Match.Well.HoleLineCount == 1;
    }));
    std::set<int> columns;
    for (const Cell& c : g.Match.Well.Cells)
        if (c.Top == 570)
            columns.insert(g.Match.Well.ColumnOf(c));
    EXPECT_EQ(columns.count(g.Match.Well.HoleColumn), 0u) << "the gap is where the guest's well keeps it";
    EXPECT_EQ(columns.size(), 9u);

    // Heights both ways, every two seconds.
    ASSERT_TRUE(waitFor([&] {
        return h.Match.Screen.GegnerHeight == g.Match.Well.Height() * 30 &&
               g.Match.Screen.GegnerHeight == h.Match.Well.Height() * 30;
    }, 5000));
    EXPECT_LT(h.Match.Screen.GegnerHeight, 600);

    // The mirrors show the other's settled cells.
    ASSERT_TRUE(waitFor([&] { return match_test::mirrored(*h.OpponentsField()) == match_test::settled(g.Match.Well); }, 3000));
    ASSERT_TRUE(waitFor([&] { return match_test::mirrored(*g.OpponentsField()) == match_test::settled(h.Match.Well); }, 3000));

    // Chat both ways.
    QTest::keyClicks(&g, "hi there");
    EXPECT_EQ(g.Match.Screen.ChatLine, "hi there");
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(g.Match.Screen.ChatLine, "");
    ASSERT_TRUE(waitFor([&] { return h.Match.Screen.ChatRecieve == "Opponent says: hi there"; }, 2000));
    QTest::keyClicks(&h, "ok");
    QTest::keyClick(&h, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return g.Match.Screen.ChatRecieve == "Opponent says: ok"; }, 2000));

    support::screenshot(h, "lan-match-host-running");
    support::screenshot(g, "lan-match-guest-running");
    support::screenshot(*h.OpponentsField(), "lan-opponents-field");

    // The host stacks squares in the middle until one cannot fall: its loss,
    // the guest's win. Both end screens are looked at during their waits.
    // In one process the two ends nest: the guest's wait runs inside a step
    // of the host's lose fill. Each screen is looked at when it shows.
    QPointer<TNetworkGame> hp(&h), gp(&g);
    bool lookedAtWin = false, lookedAtLoss = false;
    platform::Timer look(100);
    look.OnTimer = [&] {
        if (!lookedAtWin && gp && gp->Match.Ending()) {
            lookedAtWin = true;
            support::screenshot(*gp, "lan-match-end-win");
            EXPECT_EQ(gp->Match.Screen.StatusText, "You win!");
            EXPECT_EQ(gp->Match.Screen.StatusColor, MatchScreen::Green);
            EXPECT_TRUE(gp->Match.Screen.StatusOverWell);
            EXPECT_EQ(gp->Match.Screen.GegnerHeight, 0);
            EXPECT_FALSE(gp->Controls().ExitButton()->isEnabled());
        }
        if (!lookedAtLoss && hp && hp->Match.Well.LooseCount == 200 && hp->Match.Screen.StatusVisible) {
            lookedAtLoss = true;
            support::screenshot(*hp, "lan-match-end-loss");
            EXPECT_EQ(hp->Match.Screen.StatusText, "You lose!");
            EXPECT_EQ(hp->Match.Screen.StatusColor, MatchScreen::Red);
            EXPECT_TRUE(hp->Match.Screen.StatusOverWell);
            EXPECT_FALSE(hp->Controls().MenuButton()->isEnabled());
        }
    };
    look.setEnabled(true);
    for (int i = 0; i < 12 && !h.Match.Ending(); ++i)
        dropSquareAt(h, 4);
    ASSERT_TRUE(waitFor([&] { return backInMenu(host) && backInMenu(guest); }, 10000));
    EXPECT_TRUE(lookedAtWin);
    EXPECT_TRUE(lookedAtLoss);
    EXPECT_FALSE(host.GroupBox3->isVisible()) << "the lobby stays hidden after the match";
    EXPECT_EQ(support::dialogs().boxes().size(), 1u) << "only the level prompt";
}

} // namespace
