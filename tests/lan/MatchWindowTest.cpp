// The match window: its ends by every trigger, its close box, the keys and
// the chat line, and the status images.
#include "tests/lan/LanFixture.h"

#include <QKeyEvent>

namespace {

// An empty fixture: each test below builds its own forms, peers and fake servers, and
// BurstThenClose adds the state that its burst tests share.
struct MatchWindow : OneSidedTest {};

TEST_F(MatchWindow, LeavingWithMenuTellsTheOpponentWhoShowsThatItLeft)
{
    TMainForm& host = makeForm();
    TMainForm& guest = makeForm();
    startMatch(host, guest);
    // The watch is set on the host's window before the guest does anything, so the host's end
    // screen is caught when it first shows.
    EndWatch hostEnd(match(host), "lan-match-end-opponent-left");
    // The first prompt is answered No, which must leave the guest's match running; only the
    // second, answered Yes, leaves.
    support::dialogs().answer(platform::BoxAnswer::No);
    click(match(guest)->Controls().MenuButton());
    EXPECT_TRUE(running(guest)) << "No: nothing happens";
    support::dialogs().answer(platform::BoxAnswer::Yes);
    click(match(guest)->Controls().MenuButton());
    // 500 ms is enough only because a leave goes back to the menu at once, while the host below
    // gets 6000 ms to show its end text and then wait.
    EXPECT_TRUE(waitFor([&] { return backInMenu(guest); }, 500)) << "the leave has no wait";
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 6000));
    ASSERT_TRUE(hostEnd.seen);
    EXPECT_EQ(hostEnd.screen.StatusText, "Your opponent has left the match.");
    EXPECT_EQ(hostEnd.screen.StatusColor, MatchScreen::White);
    EXPECT_FALSE(hostEnd.screen.PanelsVisible);
    EXPECT_FALSE(hostEnd.cellsLeft);
    EXPECT_EQ(support::dialogs().boxes()[1].text, "Do you really want to leave this match?");
    EXPECT_EQ(support::dialogs().boxes()[1].kind, platform::BoxKind::Warning);
}

TEST_F(MatchWindow, AGuestThatVanishesWithoutQuitEndsTheHostsMatch)
{
    TMainForm& host = makeForm();
    TMainForm& guest = makeForm();
    startMatch(host, guest);
    EndWatch hostEnd(match(host), "lan-match-end-link-closed");
    // The guest was made last, so resetting the last form ends the guest's program without any
    // QUIT; the guest reference must not be touched after this.
    forms.back().reset(); // the guest's program ends
    (void)guest;
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 6000));
    EXPECT_EQ(hostEnd.screen.StatusText, "Your opponent has left the match.");
    // A vanished guest ends the host's match with its end text alone, not with an error box.
    EXPECT_TRUE(support::dialogs().errors().empty());
}

TEST_F(MatchWindow, TheHostsSilentGuestEndsTheMatchAfterEightSeconds)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    // Taken before the line is written, so the 8 s count is measured from a moment no later than
    // its restart.
    const uint64_t started = support::clock().now();
    EndWatch end(match(host), "lan-match-end-silence");
    link->WriteLn("HEIGHT 20"); // a line restarts the count
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 12000));
    EXPECT_GE(end.at, started + 8000);
    // The end must come within 200 ms after the 8 s: at or after started + 8000 and no later than
    // started + 8200 on the program clock.
    EXPECT_LE(end.at, started + 8000 + 200);
    EXPECT_EQ(end.screen.StatusText, "Connection lost.");
    EXPECT_EQ(end.screen.StatusColor, MatchScreen::Red);
    EXPECT_FALSE(end.screen.PanelsVisible);
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 5000));
    // The main window comes back no sooner than 4 s after the end text showed.
    EXPECT_GE(support::clock().now(), end.at + 4000);
}

TEST_F(MatchWindow, TheGuestsSilentHostEndsTheMatchAfterEightSeconds)
{
    TMainForm& guest = makeForm();
    support::FakeGameServer fake;
    // The fake host sends nothing after the start, so the guest's silence watchdog has to end the
    // match.
    guestRunning(guest, fake);
    EndWatch end(match(guest), "lan-match-end-silence-guest");
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 12000));
    EXPECT_EQ(end.screen.StatusText, "Connection lost.");
    ASSERT_TRUE(waitFor([&] { return backInMenu(guest); }, 5000));
    EXPECT_TRUE(support::dialogs().errors().empty());
}

// A raw host that sends a burst of lines and closes its link behind them.
struct BurstThenClose : MatchWindow {
    // One line the guest's match took, with the program-clock time at which it took it.
    struct Taken {
        std::string line;
        uint64_t at;
    };
    std::vector<Taken> taken;
    // The program-clock time when the guest saw the host's close; the end's deadline is measured
    // from it.
    uint64_t closedAt = 0;

    // The guest's match runs; the host sends lines and closes, and the guest
    // has seen the close (its program clock standing still meanwhile).
    TNetworkGame* burst(TMainForm& guest, support::FakeGameServer& fake, const std::vector<std::string>& lines)
    {
        guestRunning(guest, fake);
        TNetworkGame* w = match(guest);
        w->Match.OnLineTaken = [this](const std::string& line) { taken.push_back({line, support::clock().now()}); };
        // All lines go out in one raw write followed by the close, so the close reaches the guest
        // behind the whole backlog.
        QByteArray bytes;
        for (const std::string& line : lines)
            bytes += QByteArray::fromStdString(line + "\r\n");
        fake.sendRaw(1, bytes);
        fake.close(1);
        // The clock stands still while this pumps, so every line taken later is stamped after the
        // close was seen.
        EXPECT_TRUE(support::clock().pumpUntil([&] { return w->Match.Client()->PeerClosed(); }, 10000));
        closedAt = support::clock().now();
        return w;
    }
    // The lines the guest took: the first ones sent, in order, one a poll.
    void expectTakenInOrderOnePerPoll(const std::vector<std::string>& sent)
    {
        // The match may end before it has read everything, so fewer lines than were sent can be
        // taken, but never more.
        ASSERT_LE(taken.size(), sent.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].line, sent[i]);
            if (i > 0) {
                // Each line is stamped at least 250 ms after the one before, as each poll takes
                // one line.
                EXPECT_GE(taken[i].at, taken[i - 1].at + 250) << "one line a poll";
            }
        }
    }
};

TEST_F(BurstThenClose, AHostThatClosesBehindAHundredThousandLinesEndsTheGuestsMatchWithinTenSeconds)
{
    TMainForm& guest = makeForm();
    support::FakeGameServer fake;
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i)
        lines.push_back("N" + std::to_string(i)); // matches no test: only the watchdog restarts
    EndWatch end(burst(guest, fake, lines), "lan-match-end-host-closed-behind-a-burst");
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 15000)) << "the backlog kept the match going";
    // At one line per 250 ms, 100000 lines would take 25,000,000 ms to read; the end must come
    // within 10 s of the close regardless.
    EXPECT_LE(end.at, closedAt + 10000);
    EXPECT_EQ(end.screen.StatusText, "Your opponent has left the match.");
    EXPECT_EQ(end.screen.StatusColor, MatchScreen::White);
    EXPECT_FALSE(taken.empty());
    expectTakenInOrderOnePerPoll(lines);
    const size_t takenAtTheEnd = taken.size();
    ASSERT_TRUE(waitFor([&] { return backInMenu(guest); }, 5000));
    // Nothing more is taken after the end: the lines still buffered are thrown away, not read.
    EXPECT_EQ(taken.size(), takenAtTheEnd) << "what was still buffered is dropped";
    EXPECT_TRUE(support::dialogs().errors().empty());
}

TEST_F(BurstThenClose, AHostsLooseInABurstBeforeItsCloseStillGivesTheGuestTheWin)
{
    TMainForm& guest = makeForm();
    support::FakeGameServer fake;
    std::vector<std::string> lines;
    for (int i = 0; i < 11; ++i) // about 3 s of polls ahead of the "LOOSE"
        lines.push_back("HEIGHT " + std::to_string(i));
    lines.push_back("LOOSE");
    EndWatch end(burst(guest, fake, lines), "lan-match-end-win-behind-a-burst");
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 15000));
    EXPECT_EQ(end.screen.StatusText, "You win!");
    expectTakenInOrderOnePerPoll(lines);
    // All 12 lines are taken, so a close that arrives behind the buffered lines still lets the
    // "LOOSE" through, and it ends the match as a win.
    EXPECT_EQ(taken.size(), lines.size());
    ASSERT_TRUE(waitFor([&] { return backInMenu(guest); }, 6000));
}

TEST_F(MatchWindow, TheGuestsWindowLeavesTheScreenWhenTheMainWindowComesBackBehindAnErrorBox)
{
    // The match connection lands where no match is (a host whose lobby took
    // it): it is closed before the start, and the read's error box stays
    // open while the start time-out ends the match.
    TMainForm& guest = makeForm();
    support::FakeGameServer fake;
    QPointer<TNetworkGame> window;
    bool mainBack = false;
    bool windowShownWithMain = true;
    // The lambda runs while the error box is open: it waits up to 25 s for the main window to come
    // back, then records whether the match window was still visible at that moment.
    support::dialogs().expectError([&] {
        window = match(guest);
        mainBack = waitFor([&] { return guest.isVisible(); }, 25000);
        windowShownWithMain = window && window->isVisible();
        EXPECT_TRUE(window) << "its release waits for the box";
    });
    // The fake closes the match link as soon as the guest connects, so no start line ever arrives.
    guestWithFakeHost(guest, fake, [&fake] { fake.close(1); });
    ASSERT_TRUE(waitFor([&] { return support::dialogs().pending() == 0; }, 30000));
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"Connection Closed Gracefully."});
    EXPECT_TRUE(mainBack);
    EXPECT_FALSE(windowShownWithMain) << "the match window stayed on screen beside the main window";
    // With the box gone, the window that stayed alive for it has to be released within 1 s.
    ASSERT_TRUE(waitFor([&] { return !match(guest); }, 1000)) << "released once the box is gone";
    EXPECT_TRUE(guest.isVisible());
}

TEST_F(MatchWindow, AHostThatNoGuestReachesEndsFifteenSecondsAfterItsWindowCame)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    hostWithRawGuest(host, peer, false);
    const uint64_t created = support::clock().now();
    support::screenshot(*match(host), "lan-match-connecting");
    // Taken before the end watch is made, while the window still shows its connecting text.
    EXPECT_EQ(match(host)->Match.Screen.StatusText, "Connecting\x85");
    EndWatch end(match(host), "lan-match-end-no-start");
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 20000));
    EXPECT_LE(end.at, created + 15000);
    // The end falls in the 200 ms up to 15 s after the window came: no later than created + 15000
    // and no earlier than created + 14800.
    EXPECT_GE(end.at + 200, created + 15000);
    EXPECT_EQ(end.screen.StatusText, "Connection lost.");
    EXPECT_EQ(end.screen.StatusColor, MatchScreen::Red);
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 5000));
}

TEST_F(MatchWindow, AGuestWhoseHostSendsNoStartLineEndsAfterFifteenSeconds)
{
    TMainForm& guest = makeForm();
    support::FakeGameServer fake;
    // No action is given on connect, so the fake never sends a start line.
    guestWithFakeHost(guest, fake, nullptr);
    // The watch is made only once the match link exists, so the no-start end is watched from the
    // moment the link is up.
    ASSERT_TRUE(waitFor([&] { return match(guest) && match(guest)->Match.Client(); }, 5000));
    EndWatch end(match(guest), "lan-match-end-no-start-guest");
    ASSERT_TRUE(waitFor([&] { return end.seen; }, 20000));
    EXPECT_EQ(end.screen.StatusText, "Connection lost.");
    ASSERT_TRUE(waitFor([&] { return backInMenu(guest); }, 5000));
    EXPECT_TRUE(fake.waitForClose(1, 1000)) << "the link is closed";
}

TEST_F(MatchWindow, AMatchConnectThatFailsShowsItsErrorAndTheHiddenWindowEndsByItself)
{
    // A host that greets and then stops listening: the match connect is refused.
    TMainForm& guest = makeForm();
    // Port 0 has the system pick a free port; the listener greets one lobby connection and then
    // stops listening, so the later match connect is refused.
    QTcpServer lobbyOnly;
    lobbyOnly.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&lobbyOnly, &QTcpServer::newConnection, [&] {
        QTcpSocket* lobby = lobbyOnly.nextPendingConnection();
        lobby->write(QByteArray::fromStdString("You are connected with version " + version));
        lobbyOnly.close();
    });
    // The guest's lobby is pointed at this one-shot listener instead of a real host.
    guest.Lobby().Session.Endpoint = LanEndpoint{lobbyOnly.serverPort(), true};
    support::dialogs().expectError();
    joinGame(guest);
    ASSERT_TRUE(waitFor([&] { return support::dialogs().pending() == 0; }, 5000));
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"Socket Error # 10061\rConnection refused."});
    ASSERT_NE(guest.Lobby().NetworkGame(), nullptr);
    // The match window exists but stays hidden, and it goes away by itself within 20 s.
    EXPECT_FALSE(guest.Lobby().NetworkGame()->isVisible());
    EXPECT_TRUE(guest.isVisible()) << "the main window stays, its groups hidden";
    EXPECT_FALSE(guest.GroupBox3->isVisible());
    ASSERT_TRUE(waitFor([&] { return !guest.Lobby().NetworkGame(); }, 20000));
    EXPECT_TRUE(guest.isVisible());
}

TEST_F(MatchWindow, TheCloseBoxAsksOnlyWhileTheSidePanelShows)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    // The guest never starts, so the window is still connecting when the close is tried.
    hostWithRawGuest(host, peer, false);
    TNetworkGame* w = match(host);
    w->close();
    EXPECT_TRUE(w->isVisible()) << "while connecting the window refuses without a word";
    // Exactly one box was recorded, so the close box showed no prompt of its own.
    EXPECT_TRUE(support::dialogs().boxes().size() == 1) << "only the level prompt";
}

TEST_F(MatchWindow, TheQuitPromptSendsQuitAndEndsTheProgram)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    TNetworkGame* w = match(host);
    // The close box is answered No first and must leave the match running; then the Exit button is
    // answered Yes.
    support::dialogs().answer(platform::BoxAnswer::No);
    w->close();
    EXPECT_TRUE(running(host)) << "No: the match goes on";
    support::dialogs().answer(platform::BoxAnswer::Yes);
    click(w->Controls().ExitButton());
    EXPECT_TRUE(platform::applicationTerminated());
    EXPECT_EQ(support::dialogs().boxes().back().text, "Do you really want to quit Brimfall?");
    EXPECT_EQ(support::dialogs().boxes().back().kind, platform::BoxKind::Confirmation);
    std::string line, last;
    // The link is read until reading throws, which means the link has closed; last keeps the final
    // line that arrived before that.
    support::clock().pumpUntil([&] {
        try {
            while (link->TakeLine(line))
                last = line;
        } catch (const platform::NetError&) {
            return true;
        }
        return false;
    });
    EXPECT_EQ(last, "QUIT");
}

TEST_F(MatchWindow, ALeaveConfirmedAfterTheMatchHasEndedDoesNotRun)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    TNetworkGame* w = match(host);
    // The callback runs while the leave prompt is open: the opponent's "LOOSE" starts the win end,
    // and the 4500 ms pause outlasts its wait, so the match is already over when Yes comes back.
    support::dialogs().answer(platform::BoxAnswer::Yes, [&] {
        // While the box is open the opponent loses: the win end runs.
        link->WriteLn("LOOSE");
        waitFor([&] { return w->Match.Ending(); }, 2000);
        waitFor([] { return false; }, 4500);
    });
    click(w->Controls().MenuButton());
    // The host is back in the menu through the win end, and the late Yes must not send "QUIT" on
    // top of it.
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 1000));
    std::string line;
    bool quit = false;
    support::clock().pumpUntil([&] {
        try {
            while (link->TakeLine(line))
                quit = quit || line == "QUIT";
        } catch (const platform::NetError&) {
            return true;
        }
        return false;
    });
    EXPECT_FALSE(quit);
}

TEST_F(MatchWindow, KeysAndTheChatLineFollowTheirRules)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    TNetworkGame& w = *match(host);
    MatchSide& m = w.Match;
    ASSERT_TRUE(m.ChatOn);
    ASSERT_TRUE(m.SpaceDropOn);

    QTest::keyClicks(&w, "a%b&c'd(e");
    EXPECT_EQ(m.Screen.ChatLine, "abcde") << "these four are never typed";
    QTest::keyClick(&w, Qt::Key_Backspace);
    EXPECT_EQ(m.Screen.ChatLine, "abcd");
    // After "abcd" the line takes 56 of the 70 x's and stops at 60 characters; the remaining 14
    // are dropped.
    QTest::keyClicks(&w, std::string(70, 'x').c_str());
    EXPECT_EQ(m.Screen.ChatLine.size(), 60u) << "the 61st character is not added";
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_FALSE(m.ChatOn);
    EXPECT_EQ(m.Screen.ChatLine, "") << "chat off empties the line";
    // With chat off, typing is ignored; the F8 below turns chat back on for the Space checks.
    QTest::keyClicks(&w, "zz");
    EXPECT_EQ(m.Screen.ChatLine, "");
    QTest::keyClick(&w, Qt::Key_F8);

    // Space drops while the line is empty, and types once it is not.
    ASSERT_TRUE(waitFor([&] { return m.Well.PieceFalling && m.Well.Timer1.enabled(); }));
    // A non-empty line makes Space type instead of dropping, so the piece keeps falling.
    QTest::keyClick(&w, 'q');
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_EQ(m.Screen.ChatLine, "q ");
    EXPECT_TRUE(m.Well.PieceFalling);
    // Return sends the line as "CHAT q " and empties it; the link is searched for that line at the
    // end.
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(m.Screen.ChatLine, "");
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_FALSE(m.SpaceDropOn);
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_EQ(m.Screen.ChatLine, " ") << "with space drop off Space always types";
    EXPECT_TRUE(m.Well.PieceFalling);
    // Backspace empties the line and F9 turns space drop back on, so this Space drops the piece.
    QTest::keyClick(&w, Qt::Key_Backspace);
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_FALSE(m.Well.PieceFalling) << "dropped";

    std::vector<std::string> lines;
    std::string line;
    // pumpUntil's result is not asserted; the EXPECT below reports it if "CHAT q " never came.
    support::clock().pumpUntil([&] {
        while (link->TakeLine(line))
            lines.push_back(line);
        return std::find(lines.begin(), lines.end(), "CHAT q ") != lines.end();
    });
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CHAT q "), lines.end());
}

TEST_F(MatchWindow, EveryKeyStaysWithTheMatchWindow)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    TNetworkGame& w = *match(host);
    ASSERT_TRUE(waitFor([&] { return w.Match.Well.PieceFalling && w.Match.Well.Timer1.enabled(); }));
    const int column = w.Match.Well.ColumnOf(w.Match.Well.PieceBlock(0));
    // Whichever child has the focus, the key goes to the match and no further.
    for (QWidget* target : w.findChildren<QWidget*>()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
        EXPECT_TRUE(QApplication::sendEvent(target, &press) || press.isAccepted());
    }
    // Sent to a panel, Left still reaches the match: the piece moves one column left and nothing
    // is typed into the chat line.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(w.findChild<QWidget*>("Panel1"), &left));
    EXPECT_EQ(w.Match.Well.ColumnOf(w.Match.Well.PieceBlock(0)), column - 1);
    EXPECT_EQ(w.Match.Screen.ChatLine, "");
}

TEST_F(MatchWindow, TheStatusImagesShowAndToggleChatAndSpaceDrop)
{
    writeSettings({"0", "1", "1", "0", "0", "0", "0", "English"});
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    TNetworkGame& w = *match(host);
    EXPECT_FALSE(w.Match.ChatOn) << "chat off in the settings";
    auto* chat = w.findChild<QLabel*>("StatusImage1");
    auto* drop = w.findChild<QLabel*>("StatusImage2");
    EXPECT_EQ(chat->toolTip(), "Enable/disable chat (alternatively press F8)");
    EXPECT_EQ(drop->toolTip(), "Enable/disable drop when you press space (alternatively press F9)");
    // The chat image is captured before the clicks, so the check below can see that the toggle
    // changed the picture.
    const QImage chatOff = chat->pixmap().toImage();
    QTest::mouseClick(chat, Qt::LeftButton);
    QTest::mouseClick(drop, Qt::LeftButton);
    EXPECT_TRUE(w.Match.ChatOn);
    EXPECT_FALSE(w.Match.SpaceDropOn);
    EXPECT_NE(chat->pixmap().toImage(), chatOff);
    // With chat off the opponent's chat is answered, not shown.
    QTest::mouseClick(chat, Qt::LeftButton);
    link->WriteLn("CHAT hello");
    std::string line;
    // With chat off, the opponent's "CHAT hello" is answered with "NOCHAT" and nothing is shown.
    ASSERT_TRUE(waitFor([&] { return link->TakeLine(line) && line == "NOCHAT"; }, 2000));
    EXPECT_EQ(w.Match.Screen.ChatRecieve, "");
}

} // namespace
