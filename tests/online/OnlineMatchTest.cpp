// The online match against the scripted server, which stands in for the
// opponent: "START" and "READY", the countdown, the match lines through the
// server, the mirror, the keys, the Exit and Menu buttons, and every end of
// a match with its text, colour, place and wait.
#include "MatchFixture.h"

#include <QPainter>
#include <QTest>

namespace online_test {
namespace {

using platform::BoxAnswer;

// Colours are compared as 0xRRGGBB against the sampled status label. The countdown runs green,
// green, yellow, yellow, red. A win is green, a loss or lost connection is red, and an opponent
// leaving is white.
constexpr QRgb kGreen = 0x008000, kYellow = 0xFFFF00, kRed = 0xFF0000, kWhite = 0xFFFFFF;
// The font pixel size of the status label while a countdown digit shows.
constexpr int kCountPixels = 67; // 50 points
// The pixel size the label returns to once play begins, and after every end that goes back to the
// lobby.
constexpr int kLayoutPixels = 40; // 30 points

// Drops the periodic "HEIGHT " reports from a copy of the sent lines, so comparisons don't depend
// on timing. rfind at position 0 only matches at the start, so {"HEIGHT 3", "QUIT"} gives {"QUIT"}
// and "X HEIGHT 3" stays.
std::vector<std::string> withoutHeights(std::vector<std::string> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("HEIGHT ", 0) == 0; }),
                lines.end());
    return lines;
}

// ---- "START" and the countdown --------------------------------------------------

using Start = OnlineMatchTest;

TEST_F(Start, ShowsTheMatchInPlaceOfTheLobbyAndAnswersReady)
{
    writeSettings({"1", "0", "1", "0", "1", "0", "0", "English"}); // sounds off
    toLobby();
    // The third level button (index 2) sends the search, which makes three lines in all. The sound
    // log is cleared so only the match's own sound is left.
    click(online->Lobby.LevelButtons[2]);
    ASSERT_TRUE(serverGot(3));
    support::audio().log->sounds.clear();
    // The text after "START" carries the level, the opponent's name and one character per piece,
    // giving the eight-piece sequence checked below.
    serve({"START 3;bob;0123456x"});
    ASSERT_TRUE(serverGot(4));
    EXPECT_EQ(lastSent(), "READY");
    // The session's LastSent must equal what the server saw, since a "REPEAT" resends exactly that
    // line.
    EXPECT_EQ(online->Session.LastSent, "READY");

    OnlineMatch& m = match();
    EXPECT_TRUE(m.PanelShown());
    EXPECT_TRUE(online->findChild<QWidget*>("Panel1")->isVisible());
    EXPECT_TRUE(online->findChild<QWidget*>("Panel2")->isVisible());
    EXPECT_TRUE(online->findChild<QWidget*>("Panel3")->isVisible());
    EXPECT_FALSE(online->Lobby.Shown());
    EXPECT_FALSE(online->Lobby.Button10->isVisible());
    EXPECT_EQ(online->Lobby.SearchedLevel(), 0) << "the frames are white again";
    EXPECT_TRUE(online->Lobby.LevelButtons[2]->isEnabled());
    EXPECT_EQ(text(view().LabelUsername), "alice");
    EXPECT_EQ(text(view().Label8), "vs.");
    EXPECT_EQ(text(view().LabelOpponent), "bob");
    EXPECT_EQ(m.Well.Level, 3);
    const std::vector<int>& sequence = m.Well.PieceSequence;
    ASSERT_EQ(sequence.size(), 8u);
    EXPECT_EQ(std::vector<int>(sequence.begin(), sequence.begin() + 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(sequence[7] >= 0 && sequence[7] <= 6) << "any other character: a drawn type";
    EXPECT_EQ(m.Well.BlockCount(), 0);
    // Neither well timer runs before "READY": the well stays frozen until the countdown has
    // finished.
    EXPECT_FALSE(m.Well.Timer1.enabled());
    EXPECT_FALSE(m.Well.Timer2.enabled());
    EXPECT_FALSE(view().Controls().MenuButton()->isEnabled());
    EXPECT_FALSE(view().Controls().ExitButton()->isEnabled());
    // MatchStarted without OpponentReady is the waiting state, in which no count and no status
    // label show.
    EXPECT_TRUE(onlineMatch().MatchStarted);
    EXPECT_FALSE(onlineMatch().OpponentReady);
    EXPECT_FALSE(online->StatusLabel->isVisible()) << "no count before the opponent is ready";
    EXPECT_EQ(support::audio().log->sounds, std::vector<std::string>{"GameFound"}) << "whatever the sound switch";

    // The close box does nothing, without a word (a box would fail the test).
    online->close();
    EXPECT_TRUE(online->isVisible());
    // Three seconds later there are still only the four lines.
    run(3000);
    EXPECT_EQ(sent().size(), 4u) << "no HEIGHT before play";
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(Start, ReadyCountsFiveToOneOverTheWellThenPlayBeginsOnce)
{
    writeSettings(kAllOn);
    toStart();
    watch();
    const size_t before = sent().size();
    // The opponent's "READY" starts the five-second count; the 8 s bound leaves room for five
    // one-second digits.
    game.server.sendLine(0, "READY");
    ASSERT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
    // Records the state at the moment play began; the timeline is then checked digit by digit.
    sample();
    // The first piece enters one fall interval (level 3: 360 ms) after play began.
    EXPECT_EQ(well().BlockCount(), 0);
    // 359 ms and then 1 ms pin the first piece to exactly 360 ms, and not a millisecond earlier.
    run(359);
    EXPECT_EQ(well().BlockCount(), 0);
    run(1);
    EXPECT_EQ(well().BlockCount(), 4);

    struct Shown {
        const char* text;
        QRgb color;
    };
    const Shown counts[] = {{"5", kGreen}, {"4", kGreen}, {"3", kYellow}, {"2", kYellow}, {"1", kRed}};
    const Sample* five = whenStatus("5");
    ASSERT_TRUE(five);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(counts[i].text);
        const Sample* s = whenStatus(counts[i].text);
        ASSERT_TRUE(s);
        // Each digit follows the previous one by 1000 ms, within 5 ms, so "1" shows about 4000 ms
        // after "5".
        EXPECT_NEAR(double(s->at - five->at), 1000.0 * double(i), 5.0);
        EXPECT_EQ(s->color, counts[i].color);
        EXPECT_EQ(s->pixels, kCountPixels);
        EXPECT_EQ(s->statusLeft, 20) << "over the well";
        EXPECT_TRUE(s->statusShown);
    }
    // Once play begins, the label is hidden and back at its layout size and left edge.
    const Sample& last = timeline.back();
    EXPECT_FALSE(last.statusShown);
    EXPECT_EQ(last.pixels, kLayoutPixels);
    EXPECT_EQ(last.statusLeft, 40);
    EXPECT_EQ(online->StatusLabel->width(), 380);
    EXPECT_TRUE(onlineMatch().OpponentReady);
    EXPECT_TRUE(well().Timer2.enabled());
    EXPECT_TRUE(view().Controls().MenuButton()->isEnabled());
    EXPECT_TRUE(view().Controls().ExitButton()->isEnabled());
    // The music track switches exactly once, when play begins.
    EXPECT_EQ(mainWindow.trackSwitches, 1);
    // With the watch switch on (kAllOn), the only non-HEIGHT line is the mirror request.
    expectSent(before + 1);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{"GET FIELD YES"});

    // A second "READY" counts nothing and asks nothing.
    timeline.clear();
    serve({"READY"});
    EXPECT_FALSE(whenStatus("5"));
    expectSent(before + 1);
    // Still a single "GET FIELD YES" after the repeated "READY".
    EXPECT_EQ(count("GET FIELD YES"), 1u);
    EXPECT_EQ(mainWindow.trackSwitches, 1);

    // Now the close box asks.
    support::dialogs().answer(BoxAnswer::No);
    online->close();
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(support::dialogs().boxes()[0].text, "Do you really want to quit Brimfall?");
    EXPECT_TRUE(online->isVisible());
    EXPECT_TRUE(well().Timer1.enabled()) << "No: the match goes on";
}

TEST_F(Start, WithoutTheWatchSwitchNoMirrorIsAskedFor)
{
    // Default settings leave the watch switch off, unlike kAllOn in the test above.
    toPlay();
    run(3000);
    EXPECT_EQ(count("GET FIELD YES"), 0u);
}

TEST_F(Start, ALevelOutsideOneToNineLeavesTheMatchAtOnceAndTheLobbyStays)
{
    // Level 0, level 99, a non-number, a bare "START" and level 10 must each be turned down.
    for (const char* start : {"START 0;bob;0123", "START 99;bob;0123", "START x;bob;0123", "START", "START 10"}) {
        SCOPED_TRACE(start);
        // Only a round with no window left goes through the log-in again; the others reuse the
        // lobby.
        if (!online)
            toLobby();
        click(online->Lobby.LevelButtons[3]);
        // Level button index 3 searches level 4.
        ASSERT_TRUE(runUntil([this] { return lastSent() == "SEARCH 4"; }, 2000));
        const size_t before = sent().size();
        game.server.sendLine(0, start);
        ASSERT_TRUE(runUntil([&] { return sent().size() > before; }, 3000));
        // The extra 500 ms shows that nothing follows the "QUIT".
        run(500);
        EXPECT_EQ(sentFrom(before), std::vector<std::string>{"QUIT"});
        EXPECT_FALSE(match().PanelShown());
        EXPECT_FALSE(onlineMatch().MatchStarted);
        EXPECT_TRUE(online->Lobby.Shown());
        EXPECT_EQ(online->Lobby.SearchedLevel(), 0);
        EXPECT_FALSE(online->Lobby.Button10->isVisible());
    }
}

// ---- the ends ---------------------------------------------------------------------

enum class After { Lobby, MainWindow };

// One row of the parameterised end test: how the end is reached and what it must show, for how
// long, and where it leads.
struct EndCase {
    const char* name;
    bool play; // the count has run: play began
    // Runs against the fixture once the match is set up, to bring about the end.
    std::function<void(OnlineMatchTest&)> trigger;
    std::string text; // "" for none
    QRgb color;
    int statusLeft;   // 20 over the well, 40 in its place
    uint64_t waitMs;  // from the text until the lobby or the main window
    std::vector<std::string> sent; // from the trigger on, "HEIGHT " lines aside
    // Only the lost-connection row leads to the main window; every other row returns to the lobby.
    After after = After::Lobby;
};

// Lets gtest print a failing row by its name instead of by its bytes.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class Ends : public OnlineMatchTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ends, ShowTheirTextForTheirWaitThenTheLobbyComesBackForTheNextMatch)
{
    const EndCase& c = GetParam();
    writeSettings(kAllOn);
    // Rows with play go through the whole countdown; the others stop after "START", before any
    // "READY".
    c.play ? toPlay() : toStart();
    if (c.play)
        serve({"SEND FIELD"});
    watch();
    const size_t before = sent().size();
    // Clock time at the trigger, used for the row without text, which must end before any
    // simulated time passes.
    const uint64_t triggeredAt = support::clock().now();
    c.trigger(*this);
    if (c.after == After::MainWindow) {
        // The 30 s bound covers the 15 s start timeout plus the longest end wait.
        ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 30000));
    } else {
        ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 30000));
    }
    sample();
    expectSent(before + c.sent.size());
    EXPECT_EQ(withoutHeights(sentFrom(before)), c.sent);

    // The end time is when the main window showed, or for lobby rows the first sample in which the
    // lobby shows.
    uint64_t endAt = mainWindow.shownAt;
    if (c.after == After::Lobby)
        for (const Sample& s : timeline)
            if (s.lobbyShown) {
                endAt = s.at;
                break;
            }
    if (c.text.empty()) {
        EXPECT_EQ(support::clock().now(), triggeredAt) << "at once";
    } else {
        const Sample* shown = whenStatus(c.text);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->color, c.color);
        EXPECT_EQ(shown->statusLeft, c.statusLeft);
        EXPECT_TRUE(shown->statusShown);
        // The text must stay up for the row's wait within 6 ms: 3000 ms for the own loss and 4000
        // ms for the other rows with text.
        EXPECT_NEAR(double(endAt - shown->at), double(c.waitMs), 6.0);
    }
    // The main-window row ends here, since the lobby checks below don't apply to it.
    if (c.after == After::MainWindow) {
        EXPECT_TRUE(released());
        return;
    }

    // The lobby as after the log-in; the match's screen is gone.
    OnlineMatch& m = match();
    EXPECT_FALSE(m.PanelShown());
    EXPECT_FALSE(online->StatusLabel->isVisible());
    // The status label is back at its layout geometry, 380 by 225 at (40, 168).
    EXPECT_EQ(online->StatusLabel->geometry(), QRect(40, 168, 380, 225));
    EXPECT_EQ(online->StatusLabel->font().pixelSize(), kLayoutPixels);
    EXPECT_EQ(m.Well.BlockCount(), 0);
    EXPECT_EQ(m.Well.LooseCount, 0);
    // GegnerHeight is back at its starting value of 600.
    EXPECT_EQ(m.Screen.GegnerHeight, 600);
    EXPECT_FALSE(view().OpponentsField());
    EXPECT_FALSE(m.Well.Timer1.enabled());
    EXPECT_FALSE(m.Well.Timer2.enabled());
    EXPECT_TRUE(view().Controls().MenuButton()->isEnabled());
    EXPECT_EQ(view().Controls().MenuButton()->textColor(), kWhite);
    EXPECT_FALSE(onlineMatch().MatchStarted);
    EXPECT_FALSE(onlineMatch().OpponentReady);
    EXPECT_FALSE(online->Lobby.Button10->isVisible());
    EXPECT_TRUE(online->Session.Timer3.enabled()) << "the connection stays";
    EXPECT_EQ(mainWindow.shown, 0);
    // In the lobby the close box asks again, and No keeps the window.
    support::dialogs().answer(BoxAnswer::No);
    online->close();
    EXPECT_EQ(support::dialogs().boxes().back().text, "Do you really want to quit Brimfall?");

    // The next match starts afresh, at its own level.
    click(online->Lobby.LevelButtons[4]);
    // A fresh match at level 5 against another opponent, made ready at once.
    serve({"START 5;carol;1111", "READY"});
    ASSERT_TRUE(runUntil([&] { return m.Well.Timer1.enabled(); }, 8000));
    EXPECT_EQ(m.Well.Level, 5);
    EXPECT_EQ(m.Well.Score, 0);
    EXPECT_EQ(m.Well.Lines, 0);
    // Score and lines start from zero, and at most the first piece (four blocks) has entered.
    EXPECT_LE(m.Well.BlockCount(), 4);
    EXPECT_EQ(text(view().LabelOpponent), "carol");
}

// Drops squares in column 4, at most 15 times, stopping as soon as the panel closes or an ending
// has begun, so no square lands in an ending match.
void stackUntilTheLoss(OnlineMatchTest& t)
{
    for (int i = 0; i < 15 && t.match().PanelShown() && !t.match().Ending(); ++i)
        t.dropSquareAt(t.match(), *t.online, 4);
}

// Each row names one way a match ends. A server "LOOSE", or any line starting with it, is a win. A
// confirmed leave sends "QUIT" with no text and no wait. An empty trigger lets the start timeout
// fire. Stopping the GAMES lines lets the watchdog drop the connection.
INSTANTIATE_TEST_SUITE_P(
    Online, Ends,
    ::testing::Values(
        EndCase{"OwnLoss", true, stackUntilTheLoss, "You lose!", kRed, 20, 3000, {"LOOSE"}},
        EndCase{"Win", true, [](auto& test) { test.serve({"LOOSE"}); }, "You win!", kGreen, 20, 4000, {}},
        EndCase{"WinOnAnyLooseLine", true, [](auto& test) { test.serve({"LOOSER"}); }, "You win!", kGreen, 20, 4000, {}},
        EndCase{"OpponentLeft", true, [](auto& test) { test.serve({"QUIT"}); }, "Your opponent has left the match.",
                kWhite, 40, 4000, {}},
        EndCase{"OpponentLeftBeforeReady", false, [](auto& test) { test.serve({"QUIT"}); },
                "Your opponent has left the match.", kWhite, 40, 4000, {}},
        EndCase{"Leave", true,
                [](auto& test) {
                    // Yes to the leave warning that the Menu button raises.
                    support::dialogs().answer(BoxAnswer::Yes);
                    click(test.view().Controls().MenuButton());
                },
                "", 0, 0, 0, {"QUIT"}},
        EndCase{"NoReadyWithin15Seconds", false, [](auto&) {}, "Connection lost.", kRed, 40, 4000, {"QUIT"}},
        EndCase{"ConnectionLost", true, [](auto& test) { test.gamesFlow = false; }, "Connection to the server lost.", kRed,
                40, 4000, {}, After::MainWindow}),
    [](const auto& row) { return std::string(row.param.name); });

using MatchEnds = OnlineMatchTest;

TEST_F(MatchEnds, TheStartTimeOutCountsFifteenSecondsFromStart)
{
    toLobby();
    watch();
    game.server.sendLine(0, "START 3;bob;0");
    ASSERT_TRUE(runUntil([this] { return onlineMatch().MatchStarted; }, 2000));
    // The timeout is measured from the moment MatchStarted was set.
    const uint64_t startedAt = support::clock().now();
    ASSERT_TRUE(runUntil([this] { return status() == "Connection lost."; }, 20000));
    // The timeout fires 15 s after the start, within 60 ms.
    EXPECT_NEAR(double(whenStatus("Connection lost.")->at - startedAt), 15000.0, 60.0);
    EXPECT_FALSE(match().PanelShown());
}

TEST_F(MatchEnds, TheOpponentLeavingDuringTheCountStopsItAndNothingStarts)
{
    writeSettings(kAllOn);
    toStart();
    watch();
    serve({"READY", "QUIT"});
    ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 10000));
    // Six more seconds, long enough for a count that had gone on to reach its later digits.
    run(6000);
    EXPECT_TRUE(whenStatus("5"));
    EXPECT_FALSE(whenStatus("4")) << "the opponent left 250 ms into the count";
    EXPECT_TRUE(whenStatus("Your opponent has left the match."));
    EXPECT_FALSE(well().Timer1.enabled());
    EXPECT_FALSE(well().Timer2.enabled());
    EXPECT_EQ(count("GET FIELD YES"), 0u);
    EXPECT_EQ(mainWindow.trackSwitches, 0);
    EXPECT_FALSE(online->StatusLabel->isVisible());
}

TEST_F(MatchEnds, OnlyOneEndRunsAndLinesDuringItChangeNothing)
{
    toPlay();
    watch();
    // After the first "LOOSE" the win is running. The later "QUIT", "LOOSE", "LINES" and "CHAT"
    // lines must change nothing, while "REPEAT" is still answered.
    serve({"LOOSE", "QUIT", "LOOSE", "LINES 3", "CHAT late", "REPEAT"});
    ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 10000));
    EXPECT_TRUE(whenStatus("You win!"));
    EXPECT_FALSE(whenStatus("Your opponent has left the match."));
    EXPECT_EQ(match().Screen.ChatRecieve, "");
    // "REPEAT" is still answered while the end shows: the last line again.
    ASSERT_TRUE(runUntil([this] { return sent().size() >= 2 && sent().back() == sent()[sent().size() - 2]; }, 500));
    EXPECT_EQ(lastSent(), online->Session.LastSent);
}

TEST_F(MatchEnds, TheConnectionLostDuringTheWinsWaitEndsTheWindowOnceAndTheWinStops)
{
    toPlay();
    gamesFlow = false;
    serve({"GAMES 1"}); // the watchdog counts its 8 s from this line
    // 5.5 s of the watchdog's 8 s leaves 2.5 s, so the loss lands inside the win's 4 s wait.
    run(5500);
    watch();
    serve({"LOOSE"});
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 20000));
    run(5000);
    // Five more seconds and still one showing: the win did not open the main window a second time.
    EXPECT_EQ(mainWindow.shown, 1);
    EXPECT_TRUE(released());
    EXPECT_TRUE(whenStatus("You win!"));
    EXPECT_TRUE(whenStatus("Connection to the server lost."));
    for (const Sample& s : timeline)
        EXPECT_FALSE(s.lobbyShown) << "the win did not go on to the lobby";
}

TEST_F(MatchEnds, TheConnectionLostDuringTheCountStopsIt)
{
    writeSettings(kAllOn);
    toStart();
    gamesFlow = false;
    serve({"GAMES 1"});
    // 5 s of 8, so the loss comes about 3 s into the count, before "1", which would show at 4 s.
    run(5000);
    watch();
    serve({"READY"});
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 20000));
    EXPECT_TRUE(released());
    EXPECT_TRUE(whenStatus("Connection to the server lost."));
    EXPECT_FALSE(whenStatus("1")) << "the count stopped";
    EXPECT_EQ(count("GET FIELD YES"), 0u);
    EXPECT_EQ(mainWindow.trackSwitches, 0);
}

TEST_F(MatchEnds, ALeaveConfirmedAfterTheMatchHasEndedLeavesNothing)
{
    toPlay();
    const size_t before = sent().size();
    // While the leave warning is open, the callback serves "LOOSE" and runs 5 s, so the win ends
    // the match before the Yes returns.
    support::dialogs().answer(BoxAnswer::Yes, [this] { serve({"LOOSE"}); run(5000); });
    click(view().Controls().MenuButton());
    EXPECT_TRUE(online->Lobby.Shown());
    // The Yes that follows finds the match over and sends no "QUIT".
    EXPECT_EQ(count("QUIT"), 0u);
    expectSent(before);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{});
}

TEST_F(MatchEnds, NoToTheLeaveWarningChangesNothing)
{
    toPlay();
    support::dialogs().answer(BoxAnswer::No);
    click(view().Controls().MenuButton());
    // No to the warning leaves the panel up and the well falling.
    EXPECT_EQ(support::dialogs().boxes().back().text, "Do you really want to leave this match?");
    EXPECT_TRUE(match().PanelShown());
    EXPECT_TRUE(well().Timer1.enabled());
    EXPECT_EQ(count("QUIT"), 0u);
}

TEST_F(MatchEnds, YesToTheQuitPromptEndsTheProgramWithoutALine)
{
    toPlay();
    const size_t before = sent().size();
    support::dialogs().answer(BoxAnswer::Yes);
    online->close();
    // Yes to the quit question terminates the application without sending any line.
    EXPECT_TRUE(platform::applicationTerminated());
    run(100);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{});
    // Holds if the window is gone, has no client, or its client is disconnected.
    EXPECT_FALSE(online && online->Session.ServiceClient && online->Session.ServiceClient->Connected());
}

// ---- how it looks -----------------------------------------------------------------

// Both windows where they stand on the screen, in one picture.
void screenshotSideBySide(QWidget& left, QWidget& right, const std::string& name)
{
    // The canvas covers the union of both frames, and grey fills whatever neither window covers.
    const QRect all = left.frameGeometry().united(right.frameGeometry());
    QPixmap canvas(all.size());
    canvas.fill(QColor(0x40, 0x40, 0x40));
    {
        QPainter painter(&canvas);
        // Each window's grab is drawn at its offset from the union's top-left corner.
        for (QWidget* w : {&left, &right})
            painter.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
    }
    QLabel picture;
    picture.setPixmap(canvas);
    picture.resize(canvas.size());
    support::screenshot(picture, name);
}

using MatchScreens = OnlineMatchTest;

TEST_F(MatchScreens, StartingCountdownMirrorAndTheEndsThatReturnToTheLobby)
{
    writeSettings(kAllOn);
    toStart();
    support::screenshot(*online, "online-match-starting");
    EXPECT_EQ(text(view().LabelOpponent), "bob");

    // Each picture is taken while its text shows, inside the waits.
    std::string wanted;
    std::string shotName;
    // Checks every 100 ms whether the wanted text is up and the label visible. It takes one
    // picture, then clears wanted, which the checks after each stage rely on.
    platform::Timer look(100);
    look.OnTimer = [&] {
        if (!wanted.empty() && online && status() == wanted && online->StatusLabel->isVisible()) {
            support::screenshot(*online, shotName);
            wanted.clear();
        }
    };
    look.setEnabled(true);
    const auto expectShot = [&](const std::string& text, const std::string& name) {
        wanted = text;
        shotName = name;
    };

    expectShot("4", "online-match-countdown");
    serve({"READY"});
    ASSERT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
    EXPECT_TRUE(wanted.empty()) << "the count was looked at";

    // The field request, then two batches of opponent stones, so a mirror window exists to
    // photograph.
    serve({"SEND FIELD", "FIELD STONES 0;19;1;19;2;19;3;19;0;18;1;18;2;18;3;18", "FIELD STONES 5;19;6;19;6;18;7;18"});
    ASSERT_TRUE(view().OpponentsField());
    screenshotSideBySide(*online, *view().OpponentsField(), "online-match-mirror-beside");

    expectShot("Your opponent has left the match.", "online-match-end-opponent-left");
    serve({"QUIT"});
    ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 8000));
    EXPECT_TRUE(wanted.empty());

    click(online->Lobby.LevelButtons[2]);
    // A "START" with no "READY" runs into the 15 s timeout, within the 25 s bound.
    expectShot("Connection lost.", "online-match-end-no-ready");
    serve({"START 3;bob;4444"});
    ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 25000));
    EXPECT_TRUE(wanted.empty());

    click(online->Lobby.LevelButtons[2]);
    serve({"START 3;bob;4444", "READY"});
    ASSERT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
    // Stopping the GAMES lines lets the watchdog end the connection during play.
    gamesFlow = false;
    expectShot("Connection to the server lost.", "online-match-end-connection-lost");
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 20000));
    EXPECT_TRUE(wanted.empty());
}

} // namespace
} // namespace online_test
