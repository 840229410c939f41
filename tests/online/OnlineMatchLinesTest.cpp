// The match lines of a running online match as the server passes them on:
// what the window sends back and what it shows; "REPEAT"; the watchdog;
// the opponent's-well window; the Exit button; the keys.
#include "MatchFixture.h"

#include <QTest>

namespace online_test {
namespace {

using platform::BoxAnswer;

// The vector is taken by value, so the caller's copy is left untouched; erase-remove drops every
// line that begins with "HEIGHT ".
std::vector<std::string> withoutHeights(std::vector<std::string> lines)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("HEIGHT ", 0) == 0; }),
                lines.end());
    return lines;
}

// Lines are served in order; check runs after the answers have come; before, when set, runs after
// toPlay and before the lines are served.
struct LineCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> answers; // "HEIGHT " lines aside
    std::function<void(OnlineMatchTest&)> check;
    std::function<void(OnlineMatchTest&)> before = {};
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class MatchLines : public OnlineMatchTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(MatchLines, AnswerAndShowAsTheOnlineReaderDoes)
{
    writeSettings(kAllOn);
    toPlay();
    // e.g. F8 turns chat off before a CHAT line arrives.
    if (GetParam().before)
        GetParam().before(*this);
    const size_t before = sent().size();
    serve(GetParam().lines);
    // Waits for as many lines as the row expects, then 300 ms more so that an extra line would be
    // caught.
    expectSent(before + GetParam().answers.size());
    run(300);
    EXPECT_EQ(withoutHeights(sentFrom(before)), GetParam().answers);
    GetParam().check(*this);
    // No row ends the match.
    EXPECT_TRUE(match().PanelShown()) << "the match goes on";
}

// Counts only the settled cells, the first SettledCount entries of Cells, that lie in the given
// row.
int cellsInRow(const MatchWell& well, int row)
{
    int n = 0;
    for (int i = 0; i < well.SettledCount(); ++i)
        n += well.RowOf(well.Cells[size_t(i)]) == row;
    return n;
}

// "CHAT " takes positions 1 to 5, so positions 6 to 70 keep 65 of the 100 letters. HEIGHT sets the
// cover to 30 per row: 17 gives 510 and 7 gives 210; 999999999 is held at 600, -3 gives 0, and
// "HEIGHT x" leaves the previous 210 in place.
INSTANTIATE_TEST_SUITE_P(
    Online, MatchLines,
    ::testing::Values(
        LineCase{"ChatShowsWhatTheOpponentSaysUnderItsName", {"CHAT hi"}, {},
                 [](auto& test) {
                     // The opponent's text is shown after the name from the START line.
                     EXPECT_EQ(test.match().Screen.ChatRecieve, "bob says: hi");
                     EXPECT_EQ(test.match().ChatTimer.interval(), 3700u) << "100 x 7 + 3000";
                     // ChatToFront is 1 for a chat text and 0 for the NOCHAT notice below.
                     EXPECT_EQ(test.match().Screen.ChatToFront, 1u);
                     QLabel* shown = test.online->template findChild<QLabel*>("ChatRecieve");
                     EXPECT_EQ(shown->pos(), QPoint(40, 32));
                     EXPECT_EQ(text(shown), "bob says: hi");
                 }},
        LineCase{"ChatTextIsPositionsSixToSeventy", {"CHAT " + std::string(100, 'w')}, {},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.ChatRecieve, "bob says: " + std::string(65, 'w')); }},
        LineCase{"ChatWhileChatIsOffIsAnsweredNochat", {"CHAT hi"}, {"NOCHAT"},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.ChatRecieve, ""); },
                 [](auto& test) { test.key(Qt::Key_F8); }},
        LineCase{"Nochat", {"NOCHAT"}, {},
                 [](auto& test) {
                     EXPECT_EQ(test.match().Screen.ChatRecieve, "Your opponent has chat turned off.");
                     // The NOCHAT notice stays for a fixed 6000 ms rather than a time worked out
                     // from its length.
                     EXPECT_EQ(test.match().ChatTimer.interval(), 6000u);
                     EXPECT_EQ(test.match().Screen.ChatToFront, 0u);
                 }},
        LineCase{"LinesEnterWithoutAnAcknowledgement", {"LINES 2"}, {},
                 [](auto& test) {
                     // Over 1500 ms both lines rise into the well; rows 18 and 19 hold 18 cells
                     // between them.
                     test.run(1500);
                     EXPECT_EQ(cellsInRow(test.well(), 19) + cellsInRow(test.well(), 18), 18);
                     EXPECT_EQ(test.well().HoleLineCount, 2);
                     // Both timers keep running: the lines enter without a pause and without an
                     // answer to the server.
                     EXPECT_TRUE(test.well().Timer1.enabled());
                     EXPECT_TRUE(test.well().Timer2.enabled());
                 }},
        LineCase{"LinesZeroIsHeardAndPutsNoLineIn", {"LINES 0"}, {},
                 [](auto& test) {
                     const auto& sounds = support::audio().log->sounds;
                     EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "OpponentLine"), 1);
                     EXPECT_EQ(cellsInRow(test.well(), 19), 0);
                     EXPECT_EQ(test.well().HoleLineCount, 0);
                     EXPECT_TRUE(test.well().Timer1.enabled());
                     EXPECT_TRUE(test.well().Timer2.enabled());
                 }},
        LineCase{"LinesReadsPositionSevenOnly", {"LINES 12"}, {},
                 [](auto& test) {
                     test.run(1000);
                     EXPECT_EQ(test.well().HoleLineCount, 1);
                 }},
        LineCase{"LinesThatDoNotConvertAreIgnored", {"LINES x", "LINES"}, {},
                 [](auto& test) { EXPECT_EQ(test.well().HoleLineCount, 0); }},
        LineCase{"HeightSetsTheCover", {"HEIGHT 17"}, {},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 510); }},
        LineCase{"HeightFarBeyondTheWellIsClamped", {"HEIGHT 999999999"}, {},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 600); }},
        LineCase{"HeightBelowTheTopLeavesNoCover", {"HEIGHT -3"}, {},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 0); }},
        LineCase{"HeightThatDoesNotConvertKeepsTheCover", {"HEIGHT 7", "HEIGHT x"}, {},
                 [](auto& test) { EXPECT_EQ(test.match().Screen.GegnerHeight, 210); }},
        LineCase{"GetFieldYesSharesTheWell", {"GET FIELD YES"}, {"SEND FIELD"},
                 [](auto& test) { EXPECT_TRUE(test.well().FieldSharing); }},
        LineCase{"GetFieldNoStopsSharing", {"GET FIELD YES", "GET FIELD NO"}, {"SEND FIELD"},
                 [](auto& test) { EXPECT_FALSE(test.well().FieldSharing); }},
        LineCase{"FieldLinesWithoutAMirrorAreIgnored", {"FIELD STONES 3;19", "FIELD LINE 4"}, {},
                 [](auto& test) { EXPECT_FALSE(test.view().OpponentsField()); }},
        LineCase{"LobbyLinesAreIgnored", {"NEWS late", "LOGIN CORRECT", "START 4;zed;1", "PLAYERONLINE 9", "REPEATX"},
                 {},
                 [](auto& test) {
                     // The START line in the list is ignored: the level stays 3 and no lobby is
                     // shown.
                     EXPECT_EQ(test.well().Level, 3);
                     EXPECT_FALSE(test.online->Lobby.Shown());
                     EXPECT_NE(test.online->Lobby.RichEdit1->toPlainText().toStdString(), "late");
                 }},
        LineCase{"EmptyAndCutLinesAreIgnored", {"|after a bar", "whatever"}, {}, [](auto&) {}}),
    [](const auto& row) { return std::string(row.param.name); });

using MatchLine = OnlineMatchTest;

TEST_F(MatchLine, RepeatSendsTheLastLineAgainUnchanged)
{
    toPlay();
    // Waits for a HEIGHT line to be the last line sent, so the line a REPEAT must send again is
    // known.
    ASSERT_TRUE(runUntil([this] { return lastSent().rfind("HEIGHT ", 0) == 0; }, 3000));
    const std::string height = lastSent();
    const size_t before = sent().size();
    serve({"REPEAT"});
    expectSent(before + 1);
    ASSERT_GE(sent().size(), before + 1);
    // The first line after REPEAT is exactly the last line sent before it.
    EXPECT_EQ(sent()[before], height);
    EXPECT_EQ(online->Session.LastSent, lastSent());
}

TEST_F(MatchLine, MatchLinesDoNotKeepTheWatchdogQuiet)
{
    toPlay();
    gamesFlow = false;
    watch();
    // The opponent's heights go on; the server's "GAMES" lines have stopped.
    platform::Timer heights(1000);
    // A HEIGHT line every second keeps the match lines going while the GAMES lines have stopped.
    heights.OnTimer = [this] { game.server.sendLine(0, "HEIGHT 12"); };
    heights.setEnabled(true);
    // Within 20 s the main window shows: the watchdog ran out although match lines went on
    // arriving.
    ASSERT_TRUE(runUntil([this] { return mainWindow.shown > 0; }, 20000));
    EXPECT_TRUE(whenStatus("Connection to the server lost."));
    EXPECT_TRUE(released());
}

// ---- the opponent's-well window ------------------------------------------------------

TEST_F(MatchLine, SendFieldOpensTheMirrorBesideTheWindowAndItsLinesFillIt)
{
    toPlay();
    serve({"SEND FIELD"});
    TOpponentsField* field = view().OpponentsField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->IsOnline);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->windowTitle(), "Opponent's Well");
    // The mirror's top lines up with the window's top, and its left edge lies 50 px (plus or minus
    // 2) to the right of the window's right edge.
    EXPECT_EQ(field->frameGeometry().top(), online->frameGeometry().top());
    EXPECT_NEAR(field->frameGeometry().left() - (online->frameGeometry().left() + online->frameGeometry().width()), 50,
                2);

    // Stones are given as pairs of column and row; FIELD LINE raises them by one row, and FIELD
    // LINEKILL 19 removes that row so they fall back.
    serve({"FIELD STONES 3;19;4;19;4;18;5;18", "FIELD LINE 7", "FIELD LINEKILL 19"});
    std::vector<std::pair<int, int>> cells;
    // Cells are 30 px, so dividing by 30 turns pixels into column and row.
    for (const Cell& c : field->Cells.Cells)
        cells.emplace_back(c.Left / 30, c.Top / 30);
    // The four stones rose a row with the line, then its row 19 went and they came down again.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{3, 19}, {4, 19}, {4, 18}, {5, 18}}));

    // A second "SEND FIELD" opens none; the user's close tells the opponent.
    serve({"SEND FIELD"});
    EXPECT_EQ(view().OpponentsField(), field);
    const size_t before = sent().size();
    // Closing the mirror by hand sends "GET FIELD NO" and drops it from the view.
    field->close();
    expectSent(before + 1);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{"GET FIELD NO"});
    EXPECT_FALSE(view().OpponentsField());
    // After the user's close neither stones nor a new "SEND FIELD" opens a mirror again.
    serve({"FIELD STONES 0;19", "SEND FIELD"});
    EXPECT_FALSE(view().OpponentsField()) << "not opened again during the match";
}

TEST_F(MatchLine, ExitReleasesTheMirrorWithoutTellingTheOpponentThenAsksToQuit)
{
    toPlay();
    serve({"SEND FIELD"});
    ASSERT_TRUE(view().OpponentsField());
    const size_t before = sent().size();
    // No keeps the match going; the mirror is already gone by then, and no "GET FIELD NO" is sent.
    support::dialogs().answer(BoxAnswer::No);
    click(view().Controls().ExitButton());
    EXPECT_EQ(support::dialogs().boxes().back().text, "Do you really want to quit Brimfall?");
    EXPECT_FALSE(view().OpponentsField());
    EXPECT_TRUE(online->isVisible());
    EXPECT_TRUE(well().Timer1.enabled()) << "No: the match goes on";
    run(500);
    EXPECT_EQ(count("GET FIELD NO"), 0u);
    // Apart from HEIGHT lines, the Exit button sends nothing at all.
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{});
}

// ---- keys --------------------------------------------------------------------------

// Counts the keys that reach a control.
struct KeyCounter : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts key presses only and never eats the event, so the control still receives it.
        keys += event->type() == QEvent::KeyPress;
        return false;
    }
};

TEST_F(MatchLine, DuringTheMatchTheWindowHasEveryKeyAndNoControlGetsOne)
{
    toLobby();
    QApplication::setActiveWindow(online);
    online->Lobby.RichEdit1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), online->Lobby.RichEdit1);
    KeyCounter news;
    online->Lobby.RichEdit1->installEventFilter(&news);
    // In the lobby the news box has the keys: F9 is not the window's.
    key(Qt::Key_F9);
    EXPECT_TRUE(match().SpaceDropOn);
    EXPECT_EQ(news.keys, 1);

    click(online->Lobby.LevelButtons[2]);
    game.server.sendLine(0, "START 3;bob;4444444444");
    ASSERT_TRUE(runUntil([this] { return onlineMatch().MatchStarted; }, 3000));
    serve({"READY"});
    ASSERT_TRUE(runUntil([this] { return well().PieceFalling && well().Timer1.enabled(); }, 8000));
    // The window is made active again before the match keys are sent.
    QApplication::setActiveWindow(online);

    // The column of the piece's first block, so the Left key can be checked to move it by one.
    const int left = well().ColumnOf(well().PieceBlock(0));
    key(Qt::Key_Left);
    EXPECT_EQ(well().ColumnOf(well().PieceBlock(0)), left - 1);
    key(Qt::Key_Down);

    // Letters during the match go into the chat line; Return sends "CHAT gg" and clears the line.
    typeText("gg");
    EXPECT_EQ(match().Screen.ChatLine, "gg");
    const size_t before = sent().size();
    key(Qt::Key_Return);
    expectSent(before + 1);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{"CHAT gg"});
    EXPECT_EQ(match().Screen.ChatLine, "");

    // On an empty chat line Space drops the piece at once: its last cell lands in row 19.
    QTest::keyClick(keyTarget(), Qt::Key_Space);
    EXPECT_EQ(match().Screen.ChatLine, "") << "Space on an empty line drops; it types nothing";
    EXPECT_FALSE(well().PieceFalling) << "dropped";
    EXPECT_EQ(well().RowOf(well().Cells.back()), 19);
    // F9 during the match is the window's and turns SpaceDropOn off; the news box still counts
    // only the key from the lobby.
    key(Qt::Key_F9);
    EXPECT_FALSE(match().SpaceDropOn);
    EXPECT_EQ(news.keys, 1) << "no key of the match reached the hidden news box";
}

TEST_F(MatchLine, TextTypedInTheLobbyWaitsInTheChatLineForTheNextMatch)
{
    toLobby();
    online->setFocus();
    // Letters typed in the lobby go into the chat line and stay there until the next match.
    typeText("hi");
    EXPECT_EQ(match().Screen.ChatLine, "hi");
    EXPECT_FALSE(match().PanelShown());
    click(online->Lobby.LevelButtons[2]);
    game.server.sendLine(0, "START 3;bob;4444444444");
    ASSERT_TRUE(runUntil([this] { return onlineMatch().MatchStarted; }, 3000));
    serve({"READY"});
    ASSERT_TRUE(runUntil([this] { return well().Timer1.enabled(); }, 8000));
    EXPECT_EQ(text(online->findChild<QLabel*>("ChatLabel")), "hi");
    const size_t before = sent().size();
    const int cells = well().BlockCount();
    // With text already in the line, Space types a space and drops nothing: the cell count is
    // unchanged.
    QTest::keyClick(keyTarget(), Qt::Key_Space);
    EXPECT_EQ(match().Screen.ChatLine, "hi ") << "with text in the line Space types";
    EXPECT_EQ(well().BlockCount(), cells);
    key(Qt::Key_Return);
    expectSent(before + 1);
    EXPECT_EQ(withoutHeights(sentFrom(before)), std::vector<std::string>{"CHAT hi "});
}

} // namespace
} // namespace online_test
