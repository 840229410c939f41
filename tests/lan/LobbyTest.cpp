// The lobby in the main window: the level prompt, hosting and joining, the
// error texts by cause, the version handshake with its one verdict per
// connection as the window shows it, a busy host and two guests at once.
#include "tests/lan/LanFixture.h"

namespace {

using platform::BoxAnswer;

// texts lists the text of every box shown so far, in the order they were shown.
struct Lobby : OneSidedTest {
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : support::dialogs().boxes())
            out.push_back(box.text);
        return out;
    }
};

struct PromptCase {
    const char* name;
    // Each answer is queued for one appearance of the level prompt.
    std::vector<std::string> answers; // "<cancel>" cancels
    // Each entry is the box expected after the answer at the same index. Answers with no entry are
    // accepted.
    std::vector<std::string> boxes;   // what comes after each answer
    int32_t level;
};

class LevelPrompt : public Lobby, public ::testing::WithParamInterface<PromptCase> {};

// All answers are queued before Host Game is clicked. Each rejected answer brings its box and then
// the prompt again, so OutOfRange yields seven texts (four prompts with three range boxes between
// them) and ends on level 9.
TEST_P(LevelPrompt, AsksUntilALevelFromOneToNine)
{
    const PromptCase& c = GetParam();
    TMainForm& host = makeForm();
    for (size_t i = 0; i < c.answers.size(); ++i) {
        if (c.answers[i] == "<cancel>")
            support::dialogs().cancel();
        else
            support::dialogs().type(c.answers[i]);
        if (i < c.boxes.size())
            support::dialogs().answer(BoxAnswer::Ok);
    }
    click(host.Button2);
    click(host.Button9);
    host.Button7Click();
    EXPECT_EQ(host.Lobby().Session.MultiplayerLevel, c.level);
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.answers.size(); ++i) {
        // The literal is split so that the hex escape ends before the 9 and does not swallow it.
        expected.push_back("Level for this match (1\x96" "9):");
        if (i < c.boxes.size())
            expected.push_back(c.boxes[i]);
    }
    EXPECT_EQ(texts(), expected);
    // Only the first box is checked for caption and default value; it is the first prompt.
    EXPECT_EQ(support::dialogs().boxes()[0].caption, "Level");
    EXPECT_EQ(support::dialogs().boxes()[0].defaultValue, "1");
    EXPECT_TRUE(host.Lobby().Session.Listening());
    EXPECT_TRUE(host.Lobby().Label8->isVisible());
    EXPECT_FALSE(host.Lobby().Edit1->isVisible());
}

const char* const kNumber = "Please enter a number.";
const char* const kRange = "The level must be between 1 and 9.";

// Cancelling gives level 1. An empty answer, letters, or a leading space each count as no number.
INSTANTIATE_TEST_SUITE_P(
    Lobby, LevelPrompt,
    ::testing::Values(PromptCase{"CancelIsLevelOne", {"<cancel>"}, {}, 1},
                      PromptCase{"OutOfRange", {"0", "10", "-1", "9"}, {kRange, kRange, kRange}, 9},
                      PromptCase{"NoNumber", {"", "abc", " 5", "5"}, {kNumber, kNumber, kNumber}, 5}),
    [](const auto& row) { return std::string(row.param.name); });

// Host Game and Join Game share one group box, and each hides the other's controls.
TEST_F(Lobby, HostingAndJoiningShowTheirControlsInOnePlace)
{
    TMainForm& form = makeForm();
    LanLobby& lobby = form.Lobby();
    click(form.Button2);
    click(form.Button9);
    EXPECT_TRUE(form.GroupBox3->isVisible());
    EXPECT_TRUE(lobby.Button7->isVisible());
    EXPECT_FALSE(lobby.Edit1->isVisible());
    EXPECT_FALSE(lobby.Label8->isVisible());
    support::screenshot(form, "lan-lobby-shown");

    form.Button8Click();
    EXPECT_TRUE(lobby.Edit1->isVisible());
    EXPECT_TRUE(lobby.Button11->isVisible());
    EXPECT_TRUE(lobby.Label7->isVisible());
    EXPECT_EQ(lobby.Label7->text(), "Address:");
    lobby.Edit1->setText("192.168.1.20");
    support::screenshot(form, "lan-lobby-joining");

    support::dialogs().type("4");
    form.Button7Click();
    EXPECT_FALSE(lobby.Edit1->isVisible());
    EXPECT_FALSE(lobby.Button11->isVisible());
    EXPECT_TRUE(lobby.Label8->isVisible());
    EXPECT_TRUE(lobby.Label9->isVisible());
    support::screenshot(form, "lan-lobby-hosting");

    form.Button8Click();
    // Switching to Join Game also stops listening, not just the visible controls.
    EXPECT_FALSE(lobby.Session.Listening()) << "Join Game frees the listener";
    EXPECT_FALSE(lobby.Label8->isVisible());
}

// The raw peer is still in the lobby, having heard the greeting. A second Host Game must drop that
// peer, take the new level 6 and listen again.
TEST_F(Lobby, ASecondHostGameClosesTheWaitingConnectionsAndListensAnew)
{
    TMainForm& host = makeForm();
    hostGame(host, "2");
    RawPeer peer;
    ASSERT_TRUE(peer.connectLobby(endpoint.Port));
    peer.hear(34);
    hostGame(host, "6");
    EXPECT_TRUE(support::clock().pumpUntil([&] { return peer.lobby.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(host.Lobby().Session.MultiplayerLevel, 6);
    EXPECT_TRUE(host.Lobby().Session.Listening());
}

// Singleplayer (Button1) closes the listener: a probe connection is not accepted within 1 s.
TEST_F(Lobby, SingleplayerWhileHostingClosesTheListenerAndHidesTheLobbysControls)
{
    TMainForm& host = makeForm();
    hostGame(host);
    click(host.Button1);
    EXPECT_FALSE(host.Lobby().Session.Listening());
    EXPECT_FALSE(host.GroupBox3->isVisible());
    EXPECT_FALSE(host.Lobby().Label8->isVisible());
    EXPECT_TRUE(host.GroupBox1->isVisible());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, endpoint.Port);
    EXPECT_FALSE(probe.waitForConnected(1000));
}

// Another server already holds the test's port, so Host Game gets one Error box. The lobby does
// not listen, but its waiting label stays visible.
TEST_F(Lobby, APortInUseSaysSoAndKeepsWaiting)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, endpoint.Port));
    TMainForm& host = makeForm();
    support::dialogs().type("3").answer(BoxAnswer::Ok);
    click(host.Button2);
    click(host.Button9);
    host.Button7Click();
    EXPECT_EQ(support::dialogs().boxes().back().text,
              "Port 3311 is already in use. Close the program that uses it and try again.");
    EXPECT_EQ(support::dialogs().boxes().back().kind, platform::BoxKind::Error);
    EXPECT_FALSE(host.Lobby().Session.Listening());
    EXPECT_TRUE(host.Lobby().Label8->isVisible());
}

struct SearchCase {
    const char* name;
    std::string address;
    bool listening;
    std::string box;
};

class SearchFailure : public Lobby, public ::testing::WithParamInterface<SearchCase> {};

// A single OK is queued, and the wait ends once the box has used it. The extra 500 ms checks that
// no late second box follows.
TEST_P(SearchFailure, ShowsItsTextAndLetsTheUserSearchAgain)
{
    const SearchCase& c = GetParam();
    TMainForm& guest = makeForm();
    support::dialogs().answer(BoxAnswer::Ok);
    joinGame(guest, c.address);
    ASSERT_TRUE(waitFor([] { return support::dialogs().pending() == 0; }, 5000));
    EXPECT_EQ(support::dialogs().boxes().back().text, c.box);
    EXPECT_EQ(support::dialogs().boxes().back().kind, platform::BoxKind::Error);
    EXPECT_TRUE(guest.Lobby().Button11->isEnabled());
    EXPECT_EQ(support::dialogs().boxes().size(), 1u) << "one box";
    waitFor([] { return false; }, 500);
    EXPECT_EQ(support::dialogs().boxes().size(), 1u) << "and no more";
}

INSTANTIATE_TEST_SUITE_P(
    Lobby, SearchFailure,
    ::testing::Values(SearchCase{"EmptyAddress", "", false, "Please enter the host's name or address."},
                      SearchCase{"Refused", "127.0.0.1", false, "The host refused the connection. Has a game been opened there?"},
                      SearchCase{"UnknownHost", "no.such.host.invalid", false, "No host with this name or address was found."}),
    [](const auto& row) { return std::string(row.param.name); });

// Return in the address field runs the same search. With an empty address it shows only the box
// and creates no client.
TEST_F(Lobby, EnterInTheAddressFieldSearches)
{
    TMainForm& guest = makeForm();
    click(guest.Button2);
    click(guest.Button9);
    guest.Button8Click();
    support::dialogs().answer(BoxAnswer::Ok);
    QTest::keyClick(guest.Lobby().Edit1, Qt::Key_Return);
    EXPECT_EQ(texts(), std::vector<std::string>{"Please enter the host's name or address."});
    EXPECT_FALSE(guest.Lobby().Session.HasClient()) << "nothing is created";
}

struct VersionCase {
    const char* name;
    int32_t host, guest;
    std::string hostBox, guestBox;
};

class Versions : public Lobby, public ::testing::WithParamInterface<VersionCase> {};

// Each side compares versions on its own, so two OKs are queued, one per side. The host's level
// prompt comes first and is skipped. The remaining two texts are sorted because the two sides may
// show them in either order.
TEST_P(Versions, EachSideTellsItsOwnViewAndNeitherStarts)
{
    const VersionCase& c = GetParam();
    TMainForm& host = makeForm();
    TMainForm& guest = makeForm();
    host.Lobby().Session.OwnVersion = c.host;
    guest.Lobby().Session.OwnVersion = c.guest;
    hostGame(host);
    support::dialogs().answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    joinGame(guest);
    ASSERT_TRUE(waitFor([] { return support::dialogs().pending() == 0; }, 3000));
    waitFor([] { return false; }, 1000);
    const std::vector<std::string> all = texts();
    std::vector<std::string> shown(all.begin() + 1, all.end());
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected{c.hostBox, c.guestBox};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(match(host));
    EXPECT_FALSE(match(guest));
    EXPECT_TRUE(host.Lobby().Session.Listening()) << "the host keeps waiting";
    EXPECT_FALSE(guest.Lobby().Button11->isEnabled()) << "Search stays disabled";

    // Enter in the address field searches again: a new connection, a new verdict.
    support::dialogs().answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    // The new search adds one verdict box per side, making five in all: the prompt plus two rounds
    // of two.
    QTest::keyClick(guest.Lobby().Edit1, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return support::dialogs().pending() == 0; }, 3000));
    EXPECT_EQ(support::dialogs().boxes().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Lobby, Versions,
    ::testing::Values(
        VersionCase{"GuestNewer", 100, 101,
                    "A player with a newer version of Brimfall tried to join.\rPlease update Brimfall: go online and "
                    "accept the update.",
                    "The host plays an older version of Brimfall and needs to update first."},
        VersionCase{"GuestOlder", 101, 100,
                    "A player with an older version of Brimfall tried to join. They need to update first.",
                    "The host plays a newer version of Brimfall.\rPlease update Brimfall: go online and accept the "
                    "update."}),
    [](const auto& row) { return std::string(row.param.name); });

// The third guest gets the busy text in a box and keeps no client, and both players' match keeps
// running.
TEST_F(Lobby, AHostInAMatchTurnsAThirdPlayerAway)
{
    TMainForm& host = makeForm();
    TMainForm& guest = makeForm();
    startMatch(host, guest);
    TMainForm& third = makeForm();
    support::dialogs().answer(BoxAnswer::Ok);
    joinGame(third);
    ASSERT_TRUE(waitFor([] { return support::dialogs().pending() == 0; }, 3000));
    EXPECT_EQ(support::dialogs().boxes().back().text, "This host is already playing a match.");
    EXPECT_TRUE(third.Lobby().Button11->isEnabled());
    EXPECT_FALSE(third.Lobby().Session.HasClient());
    EXPECT_FALSE(match(third));
    EXPECT_TRUE(running(host));
    EXPECT_TRUE(running(guest));
}

// Both guests pass the handshake and open a match window. The one that is not running must close
// it within 20 s without any error box, while the host and the playing guest go on.
TEST_F(Lobby, OfTwoGuestsOnePlaysAndTheOtherEndsByItsStartTimeOut)
{
    TMainForm& host = makeForm();
    TMainForm& first = makeForm();
    TMainForm& second = makeForm();
    hostGame(host);
    joinGame(first);
    joinGame(second);
    ASSERT_TRUE(waitFor([&] { return running(host) && (running(first) || running(second)); }, 10000));
    TMainForm& playing = running(first) ? first : second;
    TMainForm& waiting = running(first) ? second : first;
    ASSERT_TRUE(match(waiting)) << "both agreed on the version";
    ASSERT_TRUE(waitFor([&] { return !match(waiting); }, 20000));
    EXPECT_TRUE(running(host));
    EXPECT_TRUE(running(playing));
    EXPECT_TRUE(support::dialogs().errors().empty());
}

} // namespace
