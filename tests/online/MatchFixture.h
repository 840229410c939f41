#pragma once
// The online window in a match against the scripted server, which plays
// the opponent's lines by hand: the lobby, a search, "START", "READY".
#include "OnlineFixture.h"
#include "lan/MatchControls.h"
#include "online/session/OnlineMatch.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/VirtualKeys.h"

#include <algorithm>

namespace online_test {

// Settings.dat with every switch on: sounds, chat, watching and sharing wells.
inline const std::vector<std::string> kAllOn = {"1", "1", "1", "0", "1", "1", "1", "English"};

struct OnlineMatchTest : OnlineTest {
    // The server's "GAMES" lines every 4 s keep the watchdog quiet while this holds.
    bool gamesFlow = true;
    OnlineMatchTest()
    {
        game.server.every(4000, [this] {
            if (gamesFlow)
                game.sendGamesToAll();
        });
    }

    // As the lobby's serve, and then until the window has read every line
    // (the "GAMES" lines of the schedule may come in between).
    void serve(const std::vector<std::string>& lines)
    {
        OnlineTest::serve(lines);
        runUntil([this] { return !online || !online->Session.ServiceClient || online->Session.ServiceClient->Pending() == 0; }, 5000);
    }

    OnlineMatch& match() { return onlineMatch(); }
    MatchWell& well() { return match().Well; }

    size_t count(const std::string& line) const { return size_t(std::count(sent().begin(), sent().end(), line)); }
    // What the window sent from the index on.
    std::vector<std::string> sentFrom(size_t index) const
    {
        return std::vector<std::string>(sent().begin() + long(std::min(index, sent().size())), sent().end());
    }
    // The lines the server must have before the test looks.
    void expectSent(size_t count) { game.server.waitForLines(0, count, 500); }

    // Logged in, searching level 3, and the server's "START".
    OnlineMatch& toStart(const std::string& start = "START 3;bob;4444444444444444444444444444444444444444")
    {
        toLobby();
        const size_t before = sent().size();
        click(online->Lobby.LevelButtons[2]);
        EXPECT_TRUE(serverGot(before + 1)) << "SEARCH 3";
        game.server.sendLine(0, start);
        EXPECT_TRUE(runUntil([this] { return onlineMatch().MatchStarted; }, 3000));
        EXPECT_TRUE(serverGot(before + 2)) << "READY";
        return match();
    }
    // ... and "READY": the count runs to its end and play begins.
    OnlineMatch& toPlay(const std::string& start = "START 3;bob;4444444444444444444444444444444444444444")
    {
        toStart(start);
        serve({"READY"});
        EXPECT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
        return match();
    }

    // Keys go to the control that has the focus, or to the window.
    QWidget* keyTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == online ? focus : static_cast<QWidget*>(online);
    }
    void key(int qtKey) { support::pressKey(*online, qtKey); }
    void typeText(const QString& text) { QTest::keyClicks(keyTarget(), text); }

    // The falling square goes to column (its left half) and drops.
    void dropSquareAt(OnlineMatch& side, TOnline& window, int column)
    {
        MatchWell& w = side.Well;
        ASSERT_TRUE(runUntil(
            [&] { return (w.PieceFalling && w.Timer1.enabled()) || side.Ending() || !side.PanelShown(); }, 5000));
        if (side.Ending() || !side.PanelShown())
            return;
        ASSERT_EQ(w.PieceType, 4);
        const int from = w.ColumnOf(w.PieceBlock(0));
        for (int c = from; c > column; --c)
            support::pressKey(window, Qt::Key_Left);
        for (int c = from; c < column; ++c)
            support::pressKey(window, Qt::Key_Right);
        support::pressKey(window, Qt::Key_Space);
    }
};

} // namespace online_test
