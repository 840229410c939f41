// Rules of the match window that its ends do not show: the start line asked
// for again with "Level?" and answered unchanged, "Recieved Lines" before
// the opponent lines go in, the guest's poll of one line per 250 ms, and
// the release of Down.
#include "tests/lan/LanFixture.h"
#include "tests/lan/MatchPeer.h"

#include <QLabel>

namespace {

using match_test::Peer;

struct MatchRules : OneSidedTest {
    RawPeer raw;
    support::FakeGameServer fake;
    Peer peer;
    // The opponent's "HEIGHT " every 2 s keeps the silence watchdog quiet.
    platform::Timer keepAlive{2000};

    MatchRules()
    {
        keepAlive.OnTimer = [this] { peer.say("HEIGHT 20"); };
        keepAlive.setEnabled(true);
    }
    ~MatchRules() override
    {
        // Draws scripted for a match that never came go, so that no later test gets them.
        while (gameRandom().scriptedLeft() > 0)
            gameRandom().next(7);
    }

    // The host's match with a raw guest, its first piece falling.
    TNetworkGame& hostPlaying(std::deque<int> pieces = {})
    {
        if (!pieces.empty())
            gameRandom().script(pieces);
        TMainForm& host = makeForm();
        peer.link = hostWithRawGuest(host, raw);
        TNetworkGame* w = match(host);
        EXPECT_TRUE(w);
        EXPECT_TRUE(waitFor([&] { return w->Match.Well.PieceFalling && w->Match.Well.Timer1.enabled(); }));
        return *w;
    }
};

TEST_F(MatchRules, TheHostAnswersLevelWithItsStartLineUnchanged)
{
    // The host draws the sequence 0, 1, ..., 6, 0, 1, ...
    std::deque<int> pieces;
    std::string digits;
    for (int i = 0; i < 2048; ++i) {
        pieces.push_back(i % 7);
        digits += char('0' + i % 7);
    }
    TNetworkGame& w = hostPlaying(pieces);
    peer.say("Level?");
    ASSERT_TRUE(peer.hears("We are playing on level 2;" + digits));
    peer.say("Level?");
    ASSERT_TRUE(support::clock().pumpUntil([&] {
        peer.drain();
        return std::count(peer.heard.begin(), peer.heard.end(), "We are playing on level 2;" + digits) == 2;
    }));
    EXPECT_TRUE(w.Match.Well.Timer1.enabled()) << "the match goes on";
}

TEST_F(MatchRules, TheGuestAsksLevelForAStartLineWhoseLevelDoesNotConvertAndStartsFromTheNext)
{
    TMainForm& guest = makeForm();
    peer.host = &fake;
    guestWithFakeHost(guest, fake, [this] { fake.sendLine(1, "We are playing on level x;" + std::string(2048, '4')); });
    ASSERT_TRUE(waitFor([&] { return fake.clientCount() > 1 && fake.received(1).size() == 1; }, 5000));
    EXPECT_EQ(fake.received(1), std::vector<std::string>{"Level?"});
    TNetworkGame& w = *match(guest);
    EXPECT_FALSE(w.Match.Started());
    EXPECT_TRUE(w.Match.Screen.PanelsVisible) << "the panels show already";
    EXPECT_FALSE(w.Match.Screen.StatusVisible);
    EXPECT_TRUE(w.Match.Timer4.enabled()) << "the start time-out keeps counting";
    EXPECT_FALSE(w.Match.Well.Timer1.enabled());

    fake.sendLine(1, "We are playing on level 7;" + std::string(2048, '4'));
    ASSERT_TRUE(waitFor([&] { return running(guest); }, 2000));
    EXPECT_EQ(w.Match.Level, 7);
    EXPECT_FALSE(w.Match.Timer4.enabled());
}

TEST_F(MatchRules, ReceivedLinesGoesOutBeforeTheOpponentLinesGoIn)
{
    TNetworkGame& w = hostPlaying();
    MatchWell& well = w.Match.Well;
    const int before = well.BlockCount();
    bool rowSeen = false, acknowledgedFirst = false;
    auto sync = w.Match.OnChanged;
    w.Match.OnChanged = [&] {
        if (sync)
            sync();
        if (!rowSeen && well.BlockCount() > before) {
            rowSeen = true;
            acknowledgedFirst = peer.hears("Recieved Lines");
        }
    };
    peer.say("LINES 2");
    ASSERT_TRUE(waitFor([&] { return well.BlockCount() == before + 18 && well.Timer1.enabled(); }, 3000));
    EXPECT_TRUE(rowSeen);
    EXPECT_TRUE(acknowledgedFirst) << "the acknowledgement comes before the first row";
    peer.drain();
    EXPECT_EQ(std::count(peer.heard.begin(), peer.heard.end(), "Recieved Lines"), 1);
}

TEST_F(MatchRules, TheGuestTakesOneLineEvery250Milliseconds)
{
    TMainForm& guest = makeForm();
    guestRunning(guest, fake);
    TNetworkGame& w = *match(guest);
    std::vector<uint64_t> taken;
    w.Match.OnLineTaken = [&](const std::string&) { taken.push_back(support::clock().now()); };
    for (const char* line : {"HEIGHT 5", "HEIGHT 6", "HEIGHT 7"})
        fake.sendLine(1, line);
    ASSERT_TRUE(waitFor([&] { return taken.size() == 3; }, 2000));
    EXPECT_EQ(taken[1] - taken[0], 250u);
    EXPECT_EQ(taken[2] - taken[1], 250u);
    EXPECT_EQ(w.Match.Screen.GegnerHeight, 7 * 30);
}

TEST_F(MatchRules, ReleasingDownSetsTheDropCounterBackToZero)
{
    TNetworkGame& w = hostPlaying(std::deque<int>(2048, 4));
    MatchWell& well = w.Match.Well;
    support::pressKey(w, Qt::Key_Down);
    support::pressKey(w, Qt::Key_Down, true); // held: each repeat counts
    EXPECT_EQ(well.DropRows, 2);
    support::releaseKey(w, Qt::Key_Down, true); // a repeat's release is no release
    EXPECT_EQ(well.DropRows, 2);
    support::releaseKey(w, Qt::Key_Down);
    EXPECT_EQ(well.DropRows, 0);
    // The piece lands on its own: no drop points.
    ASSERT_TRUE(waitFor([&] { return well.BlockCount() > 4; }, 20000));
    EXPECT_EQ(well.Score, 0);
}

} // namespace
