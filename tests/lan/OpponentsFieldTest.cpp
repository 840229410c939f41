// The opponent's-well window: its place beside the match window, closing it
// by hand, the keyboard given back, and its release at the match's end.
#include "tests/lan/LanFixture.h"

#include <QScreen>

namespace {

// Shared fixture: open() hosts a raw guest, starts the match and asks it for the opponent's field;
// the first test does the same by hand so it can move the window first.
struct Mirror : OneSidedTest {
    std::unique_ptr<LineConnection> link;
    TNetworkGame* window = nullptr;

    void open(TMainForm& host)
    {
        RawPeer peer;
        link = hostWithRawGuest(host, peer);
        window = match(host);
        link->WriteLn("SEND FIELD");
        ASSERT_TRUE(waitFor([&] { return window->OpponentsField() != nullptr; }, 2000));
    }
    std::vector<std::string> heard()
    {
        std::vector<std::string> lines;
        std::string line;
        // The condition returns true only when the link throws NetError, so this collects lines
        // for the full 500 virtual ms unless the connection closes first.
        waitFor([&] {
            try {
                while (link->Connected() && link->TakeLine(line))
                    lines.push_back(line);
            } catch (const platform::NetError&) {
                return true; // closed after its last lines
            }
            return false;
        }, 500);
        return lines;
    }
};

TEST_F(Mirror, StandsBesideTheMatchWindowAndBothMoveLeftAtTheScreensEdge)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    link = hostWithRawGuest(host, peer);
    window = match(host);
    // Fixing the match window's left edge at 200 makes the owner frame a known reference for the
    // mirror's placement.
    window->move(200, 40);
    const QRect owner = window->frameGeometry();
    link->WriteLn("SEND FIELD");
    ASSERT_TRUE(waitFor([&] { return window->OpponentsField() != nullptr; }, 2000));
    TOpponentsField& field = *window->OpponentsField();
    EXPECT_FALSE(field.IsOnline);
    EXPECT_EQ(field.windowTitle(), "Opponent's Well");
    EXPECT_EQ(field.width(), 300);
    EXPECT_EQ(field.height(), 600);
    EXPECT_NEAR(field.windowOpacity(), 220.0 / 255.0, 0.01);
    // 50 pixels apart, the tops level; pushed left together when the
    // mirror would leave the screen.
    const QRect mine = window->frameGeometry(), its = field.frameGeometry();
    const int screenWidth = window->screen()->geometry().width();
    EXPECT_EQ(its.top(), owner.top());
    // (The offscreen window system places a moved frame a pixel or two off.)
    EXPECT_NEAR(its.left(), mine.left() + mine.width() + 50, 2);
    // For example, on a 1024-wide screen with a 500-wide owner, 200+500+50+300=1050 overflows, so
    // the mirror's right edge lands at 974 and the match window shifts left with it.
    if (owner.left() + owner.width() + 50 + its.width() > screenWidth)
        EXPECT_EQ(its.left() + its.width(), screenWidth - 50);
    else
        EXPECT_EQ(mine.left(), owner.left());
}

TEST_F(Mirror, ClosingItTellsTheOpponentAndItStaysClosedForTheMatch)
{
    TMainForm& host = makeForm();
    open(host);
    link->WriteLn("FIELD STONES 3;19;4;19;4;18;5;18");
    // The close is tested only after the mirror has drawn the four sent blocks.
    ASSERT_TRUE(waitFor([&] { return window->OpponentsField()->Cells.BlockCount() == 4; }, 2000));
    window->OpponentsField()->close();
    // Closing clears the match window's pointer at once, before any event pumping.
    EXPECT_EQ(window->OpponentsField(), nullptr);
    const std::vector<std::string> lines = heard();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GET FIELD NO"), lines.end());
    link->WriteLn("FIELD STONES 1;1");
    link->WriteLn("SEND FIELD");
    // The wait never succeeds on purpose: it gives the new stones and the second request 500 ms to
    // arrive.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(window->OpponentsField(), nullptr) << "no second window in one match";
    EXPECT_TRUE(running(host));
}

TEST_F(Mirror, ActivatingItGivesTheKeyboardBackToTheMatch)
{
    TMainForm& host = makeForm();
    open(host);
    window->OpponentsField()->activateWindow();
    // The mirror does not keep activation; it must pass back to the match window.
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }, 500));
}

TEST_F(Mirror, TheMatchsEndReleasesItWithoutAWordToTheOpponent)
{
    TMainForm& host = makeForm();
    open(host);
    // QPointer, because the mirror may be deleted when the match ends; null then counts as
    // released.
    QPointer<TOpponentsField> field = window->OpponentsField();
    link->WriteLn("LOOSE");
    ASSERT_TRUE(waitFor([&] { return backInMenu(host); }, 6000));
    EXPECT_TRUE(!field || field->Released());
    const std::vector<std::string> lines = heard();
    // A release at the match's end, unlike a close by hand, sends no "GET FIELD NO".
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "GET FIELD NO"), lines.end());
}

} // namespace
