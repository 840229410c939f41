// The seven ends of the match window in one table. Each row drives its end
// from the wire or the keys, on the host or on the guest, and looks at what
// the end does: its text with colour, size and place; its sound; what has
// stopped, closed and been cleared when its wait begins; the lines the
// opponent got and in what order; the wait on the program's clock (one
// millisecond short of it nothing has moved, at it the next step runs);
// and where the player lands.
#include "tests/lan/LanFixture.h"
#include "tests/lan/MatchPeer.h"
#include "tests/support/EndChecks.h"

#include <QLabel>
#include <algorithm>
#include <limits>

namespace {

using match_test::Peer;
using match_test::ShowWatch;
using platform::BoxAnswer;

// What the window shows and what runs, at one moment.
struct Look {
    std::string text;
    uint32_t color = 0;      // the match's
    QRgb shownColor = 0;     // StatusLabel's
    QRect place;
    int pixels = 0;
    bool labelShown = false;
    bool inFront = false;    // StatusLabel above every cell and lose image
    bool panels = false;
    int cells = 0;
    bool piece = false;
    int loose = 0;
    bool buttons = false;
    int gegnerHeight = 0;
    bool timer1 = false, timer2 = false, timer3 = false, timer4 = false, clientTimer = false;
    bool windowShown = false;
    bool mainShown = false;
    bool mirrorOpen = false;
    bool serverActive = false;
};

enum class Side { Host, Guest };
enum class Link { OpenDuringWait, ClosedBeforeWait, None };
enum class Lands { MainWindow, ProgramEnd };

struct EndFixture;

struct EndCase {
    const char* name;
    Side side;
    bool play; // the match started; else the start time-out
    std::function<void(EndFixture&)> trigger;
    std::string text; // "" for no text and no wait
    uint32_t color;
    bool overWell;
    uint32_t waitMs;
    std::vector<std::string> sounds; // from the trigger on, the landings' "Plock" aside
    std::vector<std::string> sent;   // the lines the opponent got from the trigger on, "HEIGHT " aside
    Link link;
    bool panels;        // Panel1-3 while the text shows
    bool cellsStay;     // the well's cells stay under the text
    int buttons;        // MenuButton and ExitButton while the text shows: 1 enabled, 0 disabled, -1 not looked at
    int gegnerHeight;   // -1: not looked at
    uint32_t silenceMs = 0; // the text shows this long after the last line taken (0: not looked at)
    Lands lands = Lands::MainWindow;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kLose = "You lose!";
const char* const kWin = "You win!";
const char* const kLeft = "Your opponent has left the match.";
const char* const kLost = "Connection lost.";
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x008000, kWhite = 0xFFFFFF;

bool ownLoss(const EndCase& c)
{
    return c.text == kLose;
}

struct EndFixture : OneSidedTest {
    support::FakeGameServer fake;
    RawPeer raw;
    Peer peer;
    TMainForm* form = nullptr;
    QPointer<TNetworkGame> window;
    QPointer<TOpponentsField> mirror;
    // The opponent's "HEIGHT " every 2 s, as a running peer sends them.
    platform::Timer keepAlive{2000};
    uint64_t lastTaken = 0;

    uint64_t triggeredAt = 0;
    size_t heardBefore = 0;
    size_t soundsBefore = 0;
    uint64_t textAt = std::numeric_limits<uint64_t>::max();
    Look atText, shortOfWait;
    bool looseHeardAtFill = false;
    bool fillSeen = false;
    bool linkClosedShortOfWait = false;
    std::vector<std::string> soundsAtText;
    platform::Timer probe{1};
    ShowWatch mainShown;

    EndFixture()
    {
        keepAlive.OnTimer = [this] { peer.say("HEIGHT 20"); };
    }
    ~EndFixture() override
    {
        // Draws scripted for a match that never came go, so that no later test gets them.
        while (gameRandom().scriptedLeft() > 0)
            gameRandom().next(7);
    }

    // The falling square goes to column 4 and drops.
    void dropSquare()
    {
        MatchWell& well = window->Match.Well;
        ASSERT_TRUE(waitFor([&] { return !window || window->Match.Ending() || (well.PieceFalling && well.Timer1.enabled()); }));
        if (!window || window->Match.Ending())
            return;
        ASSERT_EQ(well.PieceType, 4);
        const int from = well.ColumnOf(well.PieceBlock(0));
        for (int c = from; c > 4; --c)
            support::pressKey(*window, Qt::Key_Left);
        for (int c = from; c < 4; ++c)
            support::pressKey(*window, Qt::Key_Right);
        support::pressKey(*window, Qt::Key_Space);
    }

    Look look()
    {
        Look l;
        NetworkMatch& m = window->Match;
        auto* label = window->findChild<QLabel*>("StatusLabel");
        l.text = m.Screen.StatusText;
        l.color = m.Screen.StatusColor;
        label->ensurePolished(); // the style sheet's colour reaches the palette
        l.shownColor = label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
        support::lookAtTheEndText(*window, *label, l);
        l.cells = m.Well.BlockCount();
        l.piece = m.Well.PieceFalling;
        l.loose = m.Well.LooseCount;
        l.buttons = window->Controls().MenuButton()->isEnabled() && window->Controls().ExitButton()->isEnabled();
        l.gegnerHeight = m.Screen.GegnerHeight;
        l.timer1 = m.Well.Timer1.enabled();
        l.timer2 = m.Well.Timer2.enabled();
        l.timer3 = m.Timer3.enabled();
        l.timer4 = m.Timer4.enabled();
        l.clientTimer = m.ClientTimer.enabled();
        l.windowShown = window->isVisible();
        l.mainShown = form->isVisible();
        l.mirrorOpen = mirror && !mirror->Released() && mirror->isVisible();
        l.serverActive = m.Server() && m.Server()->Active();
        return l;
    }

    // Looks at the window whenever the match changes: the first row of the
    // lose fill, and the moment the end's text shows, which begins the wait.
    void watch(const EndCase& c)
    {
        NetworkMatch& m = window->Match;
        m.OnLineTaken = [this](const std::string&) { lastTaken = support::clock().now(); };
        auto sync = m.OnChanged;
        m.OnChanged = [this, sync, c] {
            if (sync)
                sync();
            NetworkMatch& seen = window->Match;
            if (!fillSeen && seen.Well.LooseCount > 0) {
                fillSeen = true;
                looseHeardAtFill = peer.hears("LOOSE");
            }
            if (textAt == std::numeric_limits<uint64_t>::max() && !c.text.empty() && seen.Ending() &&
                seen.Screen.StatusVisible && seen.Screen.StatusText == c.text) {
                textAt = support::clock().now();
                atText = look();
                soundsAtText = support::audio().soundsSince(soundsBefore);
                probe.setInterval(c.waitMs - 1);
                probe.setEnabled(true);
            }
        };
        probe.OnTimer = [this, c] {
            probe.setEnabled(false);
            shortOfWait = look();
            if (c.link != Link::None)
                linkClosedShortOfWait = peer.hearsClose(c.link == Link::OpenDuringWait ? 200 : 2000);
        };
        form->installEventFilter(&mainShown);
    }
};

struct MatchEnds : EndFixture, ::testing::WithParamInterface<EndCase> {};

TEST_P(MatchEnds, DoWhatTheirRowSaysAndLandWhereItSays)
{
    const EndCase& c = GetParam();
    form = &makeForm();
    if (c.side == Side::Host) {
        // Squares only, so that a stack in the middle tops out.
        if (c.play)
            gameRandom().script(std::deque<int>(2048, 4));
        peer.link = hostWithRawGuest(*form, raw, c.play);
    } else {
        peer.host = &fake;
        if (c.play)
            guestRunning(*form, fake);
        else
            guestWithFakeHost(*form, fake, nullptr);
        ASSERT_TRUE(waitFor([&] { return match(*form) && match(*form)->Match.Client(); }, 5000));
    }
    window = match(*form);
    ASSERT_TRUE(window);
    if (c.play) {
        ASSERT_TRUE(running(*form));
        keepAlive.setEnabled(true);
        peer.say("SEND FIELD");
        ASSERT_TRUE(waitFor([&] { return window->OpponentsField() != nullptr; }, 2000));
        mirror = window->OpponentsField();
        ASSERT_TRUE(waitFor([&] { return window->Match.Well.PieceFalling; }));
    }
    watch(c);
    peer.drain();
    heardBefore = peer.heard.size();
    soundsBefore = support::audio().log->sounds.size();
    triggeredAt = support::clock().now();
    c.trigger(*this);

    if (c.lands == Lands::ProgramEnd) {
        EXPECT_TRUE(platform::applicationTerminated());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "the window is released";
        EXPECT_FALSE(mirror) << "and the opponent's well with it";
    } else {
        ASSERT_TRUE(waitFor([&] { return !match(*form) && form->isVisible(); }, 30000)) << "back in the menu";
        EXPECT_FALSE(window);
        EXPECT_FALSE(mirror && !mirror->Released()) << "the opponent's well went with the window";
    }
    if (c.link != Link::None) {
        ASSERT_TRUE(peer.hearsClose()) << "the link is closed";
    }
    EXPECT_EQ(peer.heardFrom(heardBefore), c.sent);
    if (c.side == Side::Host) {
        QTcpSocket probeConnect;
        probeConnect.connectToHost(QHostAddress::LocalHost, endpoint.Port);
        EXPECT_FALSE(probeConnect.waitForConnected(1000)) << "the match server is off";
    }

    if (c.text.empty()) {
        EXPECT_EQ(textAt, std::numeric_limits<uint64_t>::max()) << "no text";
        if (c.lands == Lands::MainWindow) {
            EXPECT_EQ(mainShown.at, triggeredAt) << "no wait";
        }
        EXPECT_EQ(support::audio().soundsSince(soundsBefore), c.sounds);
        return;
    }

    // The text, when the wait begins.
    ASSERT_NE(textAt, std::numeric_limits<uint64_t>::max()) << "the text showed";
    const QRect place = c.overWell ? QRect(20, 168, 300, 225) : QRect(8, 168, 401, 225);
    EXPECT_EQ(atText.color, c.color);
    EXPECT_EQ(atText.shownColor, c.color);
    EXPECT_EQ(atText.place, place);
    EXPECT_EQ(atText.pixels, 40);
    EXPECT_TRUE(atText.labelShown);
    if (c.overWell) {
        EXPECT_TRUE(atText.inFront);
    }
    EXPECT_EQ(soundsAtText, c.sounds);
    // What has stopped and gone before the wait.
    EXPECT_FALSE(atText.timer1);
    EXPECT_FALSE(atText.timer2);
    EXPECT_FALSE(atText.timer3);
    EXPECT_FALSE(atText.timer4);
    EXPECT_FALSE(atText.clientTimer) << "nothing more is read";
    support::expectTheWellAsTheEndLeavesIt(atText, c, ownLoss(c));
    if (ownLoss(c)) {
        EXPECT_TRUE(looseHeardAtFill) << "\"LOOSE\" goes out before the well fills";
    }
    if (c.silenceMs > 0) {
        EXPECT_EQ(textAt, lastTaken + c.silenceMs);
    }

    // One millisecond short of the wait nothing has moved on.
    EXPECT_EQ(shortOfWait.text, c.text);
    EXPECT_TRUE(shortOfWait.labelShown);
    EXPECT_TRUE(shortOfWait.windowShown);
    EXPECT_FALSE(shortOfWait.mainShown);
    EXPECT_EQ(shortOfWait.mirrorOpen, c.play) << "the opponent's well goes with the window, after the wait";
    EXPECT_FALSE(shortOfWait.timer1 || shortOfWait.timer2 || shortOfWait.timer3 || shortOfWait.timer4);
    if (c.link != Link::None) {
        EXPECT_EQ(linkClosedShortOfWait, c.link == Link::ClosedBeforeWait);
    }
    if (c.side == Side::Host) {
        EXPECT_TRUE(shortOfWait.serverActive) << "the server goes after the wait";
    }
    // At the wait the main window comes back.
    EXPECT_EQ(mainShown.at, textAt + c.waitMs);
}

void stackUntilTheLoss(EndFixture& t)
{
    for (int i = 0; i < 15 && t.window && !t.window->Match.Ending(); ++i)
        t.dropSquare();
}

// The opponent's last line, then nothing.
void stopTalking(EndFixture& t)
{
    t.keepAlive.setEnabled(false);
    t.peer.say("HEIGHT 20");
}

void answerYesAndClick(LabelButton* button)
{
    support::dialogs().answer(BoxAnswer::Yes);
    click(button);
}

INSTANTIATE_TEST_SUITE_P(
    Lan, MatchEnds,
    ::testing::Values(
        // A, own loss: the Tick finds the landed piece in row 0.
        EndCase{"OwnLossOnTheHost", Side::Host, true, stackUntilTheLoss, kLose, kRed, true, 3000, {"Meep"}, {"LOOSE"},
                Link::OpenDuringWait, true, true, 0, -1},
        EndCase{"OwnLossOnTheGuest", Side::Guest, true, stackUntilTheLoss, kLose, kRed, true, 3000, {"Meep"},
                {"LOOSE"}, Link::OpenDuringWait, true, true, 0, -1},
        // B, win: "LOOSE" received.
        EndCase{"WinOnTheHost", Side::Host, true, [](EndFixture& test) { test.peer.say("LOOSE"); }, kWin, kGreen, true, 4000,
                {"Levelup"}, {}, Link::ClosedBeforeWait, true, true, 0, 0},
        EndCase{"WinOnTheGuest", Side::Guest, true, [](EndFixture& test) { test.peer.say("LOOSE"); }, kWin, kGreen, true,
                4000, {"Levelup"}, {}, Link::ClosedBeforeWait, true, true, 0, 0},
        // C, the opponent left or the link was lost.
        EndCase{"QuitOnTheHost", Side::Host, true, [](EndFixture& test) { test.peer.say("QUIT"); }, kLeft, kWhite, false,
                4000, {}, {}, Link::ClosedBeforeWait, false, false, -1, -1},
        EndCase{"GuestGoneOnTheHost", Side::Host, true, [](EndFixture& test) { test.peer.hangUp(); }, kLeft, kWhite, false,
                4000, {}, {}, Link::ClosedBeforeWait, false, false, -1, -1},
        EndCase{"HostGoneOnTheGuest", Side::Guest, true, [](EndFixture& test) { test.peer.hangUp(); }, kLeft, kWhite, false,
                4000, {}, {}, Link::ClosedBeforeWait, false, false, -1, -1},
        // D, 8 s without a line.
        EndCase{"SilenceOnTheHost", Side::Host, true, stopTalking, kLost, kRed,
                false, 4000, {}, {}, Link::ClosedBeforeWait, false, false, -1, -1, 8000},
        EndCase{"SilenceOnTheGuest", Side::Guest, true, stopTalking, kLost,
                kRed, false, 4000, {}, {}, Link::ClosedBeforeWait, false, false, -1, -1, 8000},
        // E, no start within 15 s of the window's creation.
        EndCase{"NoStartOnTheHost", Side::Host, false, [](EndFixture&) {}, kLost, kRed, false, 4000, {}, {}, Link::None,
                false, false, -1, -1},
        EndCase{"NoStartOnTheGuest", Side::Guest, false, [](EndFixture&) {}, kLost, kRed, false, 4000, {}, {},
                Link::ClosedBeforeWait, false, false, -1, -1},
        // F, leave: Menu, then Yes.
        EndCase{"LeaveOnTheHost", Side::Host, true,
                [](EndFixture& test) { answerYesAndClick(test.window->Controls().MenuButton()); }, "", 0, false, 0, {},
                {"QUIT"}, Link::ClosedBeforeWait, true, true, -1, -1},
        EndCase{"LeaveOnTheGuest", Side::Guest, true,
                [](EndFixture& test) { answerYesAndClick(test.window->Controls().MenuButton()); }, "", 0, false, 0, {},
                {"QUIT"}, Link::ClosedBeforeWait, true, true, -1, -1},
        // G, quit: Exit Game (or the close box), then Yes.
        EndCase{"QuitPromptOnTheHost", Side::Host, true,
                [](EndFixture& test) { answerYesAndClick(test.window->Controls().ExitButton()); }, "", 0, false, 0, {},
                {"QUIT"}, Link::ClosedBeforeWait, true, true, -1, -1, 0, Lands::ProgramEnd}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
