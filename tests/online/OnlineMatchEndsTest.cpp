// The ends of an online match in one table. Each row drives its end from
// the server or the keys and looks at what the end does: its text with
// colour, size and place; its sound; what has stopped and been cleared by
// the time the wait runs; the lines the server got; the wait on the
// program's clock (one millisecond short of it nothing has moved, at it the
// lobby or the main window comes); and where the player lands. Then the
// countdown's label: over the well at 50 points, then back in its place.
#include "MatchFixture.h"
#include "tests/support/EndChecks.h"

#include <QLabel>
#include <limits>

namespace online_test {
namespace {

using platform::BoxAnswer;

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr QRgb kGreen = 0x008000, kRed = 0xFF0000, kWhite = 0xFFFFFF;
constexpr int kLayoutPixels = 40; // 30 points
constexpr int kCountPixels = 67;  // 50 points
const QRect kOverTheWell(20, 168, 300, 225);
const QRect kInItsPlace(40, 168, 380, 225);

// Records when a widget is shown.
struct ShowWatch : QObject {
    uint64_t at = kNever;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && at == kNever)
            at = support::clock().now();
        return false;
    }
};

// What the window shows and what runs, at one moment.
struct Look {
    std::string text;
    QRgb color = 0;
    int pixels = 0;
    QRect place;
    bool labelShown = false;
    bool inFront = false; // StatusLabel above every cell and lose image
    bool panels = false;
    int cells = 0;
    bool piece = false;
    int loose = 0;
    bool buttons = false;
    int gegnerHeight = 0;
    bool timer1 = false, timer2 = false, clientTimer = false, timer3 = false;
    bool lobbyShown = false;
    bool cancelShown = false;
    bool mirrorOpen = false;
    bool connected = false; // the server's side of the connection
};

enum class Lands { Lobby, MainWindow, ProgramEnd };

struct EndFixture;

struct EndCase {
    const char* name;
    bool play; // the count has run and play began; else "START" only
    std::function<void(EndFixture&)> trigger;
    std::string text; // "" for none, and then no wait
    QRgb color;
    int pixels;
    QRect place;
    uint32_t waitMs;
    std::vector<std::string> sounds; // from the trigger on, the landings' "Plock" aside
    std::vector<std::string> sent;   // the lines the server got from the trigger on, "HEIGHT " aside
    bool panels;      // the match's panels while the text shows
    bool cellsStay;   // the well's cells stay under the text
    int buttons;      // MenuButton and ExitButton while the text shows: 1 enabled, 0 disabled, -1 not looked at
    int gegnerHeight; // -1: not looked at
    bool pollAndWatchdog; // the line poll and the watchdog go on through the wait
    bool mirror;      // the opponent's-well window stays through the wait
    Lands lands;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

bool ownLoss(const EndCase& c)
{
    return c.text == "You lose!";
}

struct EndFixture : OnlineMatchTest {
    QPointer<TOpponentsField> mirror;
    uint64_t endBegan = kNever;
    uint64_t fillDone = kNever;
    std::string lastSentAtFill;
    size_t sentBefore = 0;
    size_t soundsBefore = 0;
    Look shortOfWait;
    bool looked = false;
    platform::Timer probe{1};
    ShowWatch lobbyShown;

    // closeWaitMs: how long real events may bring a close of the connection.
    Look look(int closeWaitMs)
    {
        Look l;
        OnlineMatch& m = match();
        QLabel* label = online->StatusLabel;
        l.text = text(label);
        l.color = label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
        support::lookAtTheEndText(*online, *label, l);
        l.cells = m.Well.BlockCount();
        l.piece = m.Well.PieceFalling;
        l.loose = m.Well.LooseCount;
        l.buttons = view().Controls().MenuButton()->isEnabled() && view().Controls().ExitButton()->isEnabled();
        l.gegnerHeight = m.Screen.GegnerHeight;
        l.timer1 = m.Well.Timer1.enabled();
        l.timer2 = m.Well.Timer2.enabled();
        l.clientTimer = online->Session.ClientTimer.enabled();
        l.timer3 = online->Session.Timer3.enabled();
        l.lobbyShown = online->Lobby.Shown();
        l.cancelShown = online->Lobby.Button10->isVisible();
        l.mirrorOpen = mirror && !mirror->Released() && mirror->isVisible();
        l.connected = !game.server.waitForClose(0, closeWaitMs);
        return l;
    }

    // The text shows when the end begins, or 40 ms after the last row of the
    // lose fill. The probe looks one millisecond before the wait is over.
    void watch(const EndCase& c)
    {
        OnlineMatch& m = match();
        auto sync = m.OnChanged;
        m.OnChanged = [this, sync, c] {
            if (sync)
                sync();
            if (!online)
                return;
            OnlineMatch& seen = match();
            if (endBegan == kNever && (seen.Ending() || online->Session.Ending())) {
                endBegan = support::clock().now();
                if (!ownLoss(c) && !c.text.empty()) {
                    probe.setInterval(c.waitMs - 1);
                    probe.setEnabled(true);
                }
            }
            if (seen.Well.LooseCount == 10 && lastSentAtFill.empty())
                lastSentAtFill = online->Session.LastSent;
            if (seen.Well.LooseCount == 200 && fillDone == kNever) {
                fillDone = support::clock().now();
                probe.setInterval(40 + c.waitMs - 1);
                probe.setEnabled(true);
            }
        };
        probe.OnTimer = [this, c] {
            probe.setEnabled(false);
            shortOfWait = look(c.lands == Lands::MainWindow ? 2000 : 100);
            looked = true;
        };
        online->Lobby.RichEdit1->installEventFilter(&lobbyShown);
    }
};

struct OnlineEnds : EndFixture, ::testing::WithParamInterface<EndCase> {};

TEST_P(OnlineEnds, DoWhatTheirRowSaysAndLandWhereItSays)
{
    const EndCase& c = GetParam();
    writeSettings(kAllOn);
    const std::string squares = "START 3;bob;" + std::string(40, '4');
    if (c.play) {
        toPlay(squares);
        serve({"SEND FIELD"});
        ASSERT_TRUE(view().OpponentsField());
        mirror = view().OpponentsField();
        ASSERT_TRUE(runUntil([this] { return well().PieceFalling; }, 2000));
    } else {
        toStart(squares);
    }
    watch(c);
    sentBefore = sent().size();
    soundsBefore = support::audio().log->sounds.size();
    const uint64_t triggeredAt = support::clock().now();
    c.trigger(*this);

    switch (c.lands) {
    case Lands::Lobby:
        ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }, 30000));
        EXPECT_FALSE(match().PanelShown());
        EXPECT_FALSE(online->StatusLabel->isVisible());
        EXPECT_EQ(well().BlockCount(), 0);
        EXPECT_EQ(well().LooseCount, 0);
        EXPECT_FALSE(mirror && !mirror->Released()) << "the opponent's well goes with the match";
        EXPECT_TRUE(game.server.isOpen(0)) << "the connection stays for the next match";
        EXPECT_TRUE(online->Session.ClientTimer.enabled());
        EXPECT_EQ(mainWindow.shown, 0);
        break;
    case Lands::MainWindow:
        ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 30000));
        EXPECT_TRUE(released());
        break;
    case Lands::ProgramEnd:
        EXPECT_TRUE(platform::applicationTerminated());
        EXPECT_TRUE(game.server.waitForClose(0)) << "disconnected";
        break;
    }
    expectSent(sentBefore + c.sent.size());
    std::vector<std::string> lines;
    for (const std::string& line : sentFrom(sentBefore))
        if (line.rfind("HEIGHT ", 0) != 0)
            lines.push_back(line);
    EXPECT_EQ(lines, c.sent);
    EXPECT_EQ(support::audio().soundsSince(soundsBefore), c.sounds);

    const uint64_t landedAt = c.lands == Lands::Lobby ? lobbyShown.at : mainWindow.shownAt;
    if (c.text.empty()) {
        EXPECT_FALSE(looked);
        if (c.lands == Lands::Lobby) {
            EXPECT_EQ(landedAt, triggeredAt) << "at once";
        }
        return;
    }

    // One millisecond short of the wait: the end's screen, and nothing more.
    ASSERT_TRUE(looked) << "the end began";
    const uint64_t textAt = ownLoss(c) ? fillDone + 40 : endBegan;
    EXPECT_EQ(landedAt, textAt + c.waitMs) << "the next step comes at the end of the wait";
    const Look& l = shortOfWait;
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.color, c.color);
    EXPECT_EQ(l.pixels, c.pixels);
    EXPECT_EQ(l.place, c.place);
    EXPECT_TRUE(l.labelShown);
    if (c.place == kOverTheWell && c.pixels == kLayoutPixels) {
        EXPECT_TRUE(l.inFront);
    }
    EXPECT_FALSE(l.timer1);
    EXPECT_FALSE(l.timer2);
    EXPECT_EQ(l.clientTimer, c.pollAndWatchdog);
    EXPECT_EQ(l.timer3, c.pollAndWatchdog);
    EXPECT_EQ(l.connected, c.lands != Lands::MainWindow);
    support::expectTheWellAsTheEndLeavesIt(l, c, ownLoss(c));
    EXPECT_FALSE(l.lobbyShown);
    EXPECT_FALSE(l.cancelShown);
    EXPECT_EQ(l.mirrorOpen, c.mirror);
    if (ownLoss(c)) {
        EXPECT_EQ(lastSentAtFill, "LOOSE") << "\"LOOSE\" goes out before the well fills";
    }
}

void stackUntilTheLoss(EndFixture& t)
{
    for (int i = 0; i < 15 && t.match().PanelShown() && !t.match().Ending(); ++i)
        t.dropSquareAt(t.match(), *t.online, 4);
}

void quitDuringTheCount(EndFixture& t)
{
    // The watchdog's 8 s from this line run out 3 s into the count.
    t.gamesFlow = false;
    t.serve({"GAMES 1"});
    t.run(5000);
    t.game.server.sendLine(0, "READY");
}

const char* const kLeft = "Your opponent has left the match.";
const char* const kLost = "Connection to the server lost.";

INSTANTIATE_TEST_SUITE_P(
    Online, OnlineEnds,
    ::testing::Values(
        EndCase{"OwnLoss", true, stackUntilTheLoss, "You lose!", kRed, kLayoutPixels, kOverTheWell, 3000, {"Meep"},
                {"LOOSE"}, true, true, 0, -1, true, true, Lands::Lobby},
        EndCase{"Win", true, [](EndFixture& test) { test.serve({"LOOSE"}); }, "You win!", kGreen, kLayoutPixels,
                kOverTheWell, 4000, {"Levelup"}, {}, true, true, 0, 0, true, true, Lands::Lobby},
        EndCase{"OpponentLeft", true, [](EndFixture& test) { test.serve({"QUIT"}); }, kLeft, kWhite, kLayoutPixels,
                kInItsPlace, 4000, {}, {}, false, false, -1, -1, true, true, Lands::Lobby},
        EndCase{"OpponentLeftBeforeReady", false, [](EndFixture& test) { test.serve({"QUIT"}); }, kLeft, kWhite,
                kLayoutPixels, kInItsPlace, 4000, {}, {}, false, false, -1, -1, true, false, Lands::Lobby},
        EndCase{"Leave", true,
                [](EndFixture& test) {
                    support::dialogs().answer(BoxAnswer::Yes);
                    click(test.view().Controls().MenuButton());
                },
                "", 0, 0, {}, 0, {}, {"QUIT"}, false, false, -1, -1, true, false, Lands::Lobby},
        EndCase{"ConnectionLost", true, [](EndFixture& test) { test.gamesFlow = false; }, kLost, kRed, kLayoutPixels,
                kInItsPlace, 4000, {}, {}, false, false, -1, -1, false, false, Lands::MainWindow},
        // The text keeps the size the label has: the count's 50 points.
        EndCase{"ConnectionLostDuringTheCount", false, quitDuringTheCount, kLost, kRed, kCountPixels, kOverTheWell,
                4000, {}, {}, false, false, -1, -1, false, false, Lands::MainWindow},
        EndCase{"QuitPrompt", true,
                [](EndFixture& test) {
                    support::dialogs().answer(BoxAnswer::Yes);
                    test.online->close();
                },
                "", 0, 0, {}, 0, {}, {}, false, false, -1, -1, true, false, Lands::ProgramEnd}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the countdown's label ---------------------------------------------------------

using Countdown = OnlineMatchTest;

TEST_F(Countdown, StandsOverTheWellAtFiftyPointsThenGoesBackToItsPlaceAtThirty)
{
    toStart();
    struct Seen {
        QRect place;
        int pixels;
        int points;
        bool shown;
    };
    std::map<std::string, Seen> seen;
    platform::Timer look(100);
    look.OnTimer = [&] {
        const std::string t = status();
        if (t.size() == 1 && !seen.count(t))
            seen[t] = {online->StatusLabel->geometry(), online->StatusLabel->font().pixelSize(),
                       online->Session.Screen.StatusPoints, online->StatusLabel->isVisible()};
    };
    look.setEnabled(true);
    serve({"READY"});
    ASSERT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
    for (const char* n : {"5", "4", "3", "2", "1"}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(seen.count(n));
        EXPECT_EQ(seen[n].place, kOverTheWell);
        EXPECT_EQ(seen[n].pixels, kCountPixels);
        EXPECT_EQ(seen[n].points, 50);
        EXPECT_TRUE(seen[n].shown);
    }
    EXPECT_EQ(online->StatusLabel->geometry(), kInItsPlace);
    EXPECT_EQ(online->StatusLabel->font().pixelSize(), kLayoutPixels);
    EXPECT_EQ(online->Session.Screen.StatusPoints, 30);
    EXPECT_FALSE(online->StatusLabel->isVisible());
}

} // namespace
} // namespace online_test
