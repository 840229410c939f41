// Server lines that carry nothing, in the lobby and during a match: an
// empty line draws nothing, a line that begins with "|" reaches the reader
// empty and draws "REPEAT" in the lobby; and a link in the lobby's news
// opens on the left button only.
#include "MatchFixture.h"
#include "online/NewsBox.h"

#include <QTextCursor>

namespace online_test {
namespace {

// One row of the table below: where the line arrives (a running match or the lobby), the one line
// the server sends, and the answer that is compared only after lines beginning with "HEIGHT " are
// dropped from what was sent.
struct EmptyCase {
    const char* name;
    bool inMatch;
    std::string line;
    std::vector<std::string> answer; // what the window sends back, "HEIGHT " aside
};

// gtest finds this overload and prints a row by its name in failure messages instead of dumping
// its fields.
void PrintTo(const EmptyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmptyLines : public OnlineMatchTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyLines, DrawWhatTheirRowSays)
{
    const EmptyCase& c = GetParam();
    if (c.inMatch)
        toPlay();
    else
        toLobby();
    game.answering = false;
    // Precondition: the last line sent is not already "REPEAT", so a "REPEAT" in the answer can
    // only come from the line served below.
    ASSERT_NE(online->Session.LastSent, "REPEAT");
    const size_t before = sent().size();
    // "NEWS after" follows the line under test as a marker: once the lobby's news box reads
    // "after", the line before it has been read.
    serve({c.line, "NEWS after"});
    // In a match the news line is not drawn, so there the shown match panel ends the wait instead
    // of the marker.
    ASSERT_TRUE(runUntil([this] { return online->Lobby.RichEdit1->toPlainText() == "after" || match().PanelShown(); }));
    // A further 500 ms lets a late answer reach the server before the log is read.
    run(500);
    std::vector<std::string> answer;
    // rfind with position 0 matches only a prefix: "HEIGHT 12" is dropped, "REPEAT" is kept.
    for (const std::string& line : sentFrom(before))
        if (line.rfind("HEIGHT ", 0) != 0)
            answer.push_back(line);
    // The same "|REPEAT" line gets {"REPEAT"} in the lobby and {} in a match; only where it
    // arrives differs.
    EXPECT_EQ(answer, c.answer);
    // The line moves the window nowhere: the lobby stays shown, or the match panel stays shown.
    EXPECT_EQ(online->Lobby.Shown(), !c.inMatch);
    EXPECT_EQ(match().PanelShown(), c.inMatch);
}

// In the lobby an empty line draws nothing, while "|", "|REPEAT" and the unknown "HELLO" each draw
// one "REPEAT"; in a match neither the empty nor the bar-first line draws an answer. The last
// argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Online, EmptyLines,
    ::testing::Values(EmptyCase{"EmptyInTheLobby", false, "", {}},
                      EmptyCase{"BarFirstInTheLobby", false, "|REPEAT", {"REPEAT"}},
                      EmptyCase{"BarOnlyInTheLobby", false, "|", {"REPEAT"}},
                      EmptyCase{"UnknownInTheLobby", false, "HELLO", {"REPEAT"}},
                      EmptyCase{"EmptyInAMatch", true, "", {}},
                      EmptyCase{"BarFirstInAMatch", true, "|REPEAT", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the news link and the mouse buttons ------------------------------------------------

struct LinkCase {
    const char* name;
    Qt::MouseButton button;
    // Whether the shell must be asked to open the link after the press and release.
    bool opens;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewsLink : public OnlineTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(NewsLink, OpensOnTheLeftButtonOnly)
{
    const LinkCase& c = GetParam();
    toLobby();
    const std::string news = "Read www.morvino.example today";
    serve({"NEWS " + news});
    NewsBox* box = online->Lobby.RichEdit1;
    // Precondition: exactly one link is found, without the words "Read" and "today" around it.
    ASSERT_EQ(box->Links(), std::vector<std::string>{"www.morvino.example"});
    QTextCursor cursor(box->document());
    // "Read " is five characters, so find returns 5 and the cursor sits at 7, two characters
    // inside the link rather than on its edge.
    cursor.setPosition(int(news.find("www")) + 2);
    const QPoint onTheLink = box->cursorRect(cursor).center();
    // The point is checked to hit the link before the click, so a missing open below cannot come
    // from a missed point.
    ASSERT_EQ(box->LinkAt(onTheLink), "www.morvino.example");
    // Press and release both go to the viewport, the widget that receives a text box's mouse
    // events.
    QTest::mousePress(box->viewport(), c.button, {}, onTheLink);
    QTest::mouseRelease(box->viewport(), c.button, {}, onTheLink);
    if (c.opens) {
        // ASSERT rather than EXPECT so that calls[0] below is in range.
        ASSERT_EQ(support::shell().calls.size(), 1u);
        EXPECT_EQ(support::shell().calls[0].target, "www.morvino.example");
    } else {
        EXPECT_TRUE(support::shell().calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Online, NewsLink,
                         ::testing::Values(LinkCase{"Left", Qt::LeftButton, true},
                                           LinkCase{"Right", Qt::RightButton, false},
                                           LinkCase{"Middle", Qt::MiddleButton, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace online_test
