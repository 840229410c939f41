// Writes on a link that the server has closed: the line is stored as the
// last one sent and nothing goes out; a click or a key shows the default
// error box and stops there, the poll drops the error, the match's timers
// show one box for the link, and the watchdog still ends the window.
#include "MatchFixture.h"
#include "tolvex/Tolvex.h"

namespace online_test {
namespace {

const std::string kNotConnected = "Not connected.";

struct DroppedLinkTest : OnlineMatchTest {
    std::string heightSent;
    uint64_t closedAt = 0;

    // The server closes. noticed: the poll has found the close, so the
    // window's connection says it is not connected; otherwise only the
    // socket has seen it and the write itself fails.
    void dropLink(bool noticed)
    {
        game.server.close(0);
        closedAt = support::clock().now();
        ASSERT_TRUE(support::clock().pumpUntil([this] { return online->Session.ServiceClient->PeerAddress().empty(); }));
        if (noticed) {
            ASSERT_TRUE(runUntil([this] { return !online->Session.ServiceClient->Connected(); }, 1000));
        } else {
            ASSERT_TRUE(online->Session.ServiceClient->Connected());
        }
    }
    // Playing at level 1 (the first piece lands after 30 s: the height
    // stays 20), with a "HEIGHT " line just sent: the next comes 2 s later.
    void toPlayJustAfterAHeight()
    {
        toPlay("START 1;bob;4444444444444444444444444444444444444444");
        // The watchdog counts from now on: 8 s after the close at the most.
        serve({game.gamesLine()});
        const size_t before = sent().size();
        ASSERT_TRUE(runUntil([&] { return sent().size() > before && lastSent().rfind("HEIGHT ", 0) == 0; }, 3000));
        heightSent = lastSent();
    }
    void fillLogIn()
    {
        online->LoginPanel->Username->setText("alice");
        online->LoginPanel->Password->setText("secret");
    }
    void expectLevelLabelsEnabled(bool enabled)
    {
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(online->Lobby.LevelButtons[i]->isEnabled(), enabled);
            EXPECT_EQ(online->Lobby.Waiting[i]->isEnabled(), enabled);
        }
    }
};

struct DroppedCase {
    const char* name;
    std::function<void(DroppedLinkTest&)> before; // the state the write finds
    std::function<void(DroppedLinkTest&)> write;  // on the dropped link
    std::function<std::string(DroppedLinkTest&)> lastSent;
    size_t boxes; // default error boxes shown by the online window
    std::function<void(DroppedLinkTest&)> check;
};

void PrintTo(const DroppedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DroppedLink : public DroppedLinkTest, public ::testing::WithParamInterface<std::tuple<DroppedCase, bool>> {};

TEST_P(DroppedLink, StoresTheLineSendsNothingAndRaisesToTheWritersCaller)
{
    const DroppedCase& c = std::get<0>(GetParam());
    c.before(*this);
    const size_t before = sent().size();
    dropLink(std::get<1>(GetParam()));
    std::vector<std::string> lastSentAtBox;
    for (size_t i = 0; i < c.boxes; ++i)
        support::dialogs().expectError([&] { lastSentAtBox.push_back(online->Session.LastSent); });
    c.write(*this);
    const std::string stored = c.lastSent(*this);
    EXPECT_EQ(lastSentAtBox, std::vector<std::string>(c.boxes, stored)) << "stored first";
    if (online) {
        EXPECT_EQ(online->Session.LastSent, stored) << "stored first";
    }
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>(c.boxes, kNotConnected));
    EXPECT_EQ(support::dialogs().boxes().size(), c.boxes) << "no other box";
    EXPECT_EQ(sent().size(), before) << "nothing went out";
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Online, DroppedLink,
    ::testing::Combine(
        ::testing::Values(
            DroppedCase{"Ok", [](auto& test) { test.toLogin(); test.fillLogIn(); },
                        [](auto& test) { click(test.online->LoginPanel->Button13); },
                        [](auto&) { return "LOGIN alice;" + md5("secret"); }, 1,
                        [](auto& test) {
                            // The click stopped at the write: the buttons stay enabled.
                            EXPECT_TRUE(test.online->LoginPanel->Button13->isEnabled());
                            EXPECT_TRUE(test.online->LoginPanel->Button14->isEnabled());
                            EXPECT_TRUE(test.online->Lobby.Button11->isEnabled());
                            EXPECT_TRUE(test.online->LoginPanel->isVisible());
                            EXPECT_EQ(test.online->LoginName(), "alice") << "set before the write";
                        }},
            DroppedCase{"Search", [](auto& test) { test.toLobby(); },
                        [](auto& test) { click(test.online->Lobby.LevelButtons[3]); },
                        [](auto&) { return std::string("SEARCH 4"); }, 1,
                        [](auto& test) {
                            // The write is the search's last step.
                            EXPECT_EQ(test.online->Lobby.Shapes[3]->fill(), LevelFrame::Red);
                            test.expectLevelLabelsEnabled(false);
                            EXPECT_TRUE(test.online->Lobby.Button10->isVisible());
                        }},
            DroppedCase{"Cancel",
                        [](auto& test) {
                            test.toLobby();
                            click(test.online->Lobby.LevelButtons[3]);
                            ASSERT_TRUE(test.runUntil([&] { return test.lastSent() == "SEARCH 4"; }, 2000));
                        },
                        [](auto& test) { click(test.online->Lobby.Button10); },
                        [](auto&) { return std::string("STOP SEARCH"); }, 1,
                        [](auto& test) {
                            for (size_t i = 0; i < 9; ++i)
                                EXPECT_EQ(test.online->Lobby.Shapes[i]->fill(), LevelFrame::White);
                            test.expectLevelLabelsEnabled(true);
                            EXPECT_FALSE(test.online->Lobby.Button10->isVisible());
                        }},
            DroppedCase{"Who", [](auto& test) { test.toLobby(); }, [](auto& test) { click(test.online->Lobby.Button15); },
                        [](auto&) { return std::string("WHOS ONLINE"); }, 1,
                        [](auto& test) { EXPECT_TRUE(test.online->Lobby.Shown()); }},
            DroppedCase{"Register", [](auto& test) { test.toLogin(); },
                        [](auto& test) {
                            // The registration window's click shows it (and gives its buttons back).
                            EXPECT_THROW(test.online->SendRegister("Anna", "secret", "anna@example.org", "c0ffee"),
                                         LinkWriteFailed);
                        },
                        [](auto&) { return "REGISTER Anna;" + md5("secret") + ";anna@example.org;c0ffee;English"; },
                        0, [](auto&) {}},
            DroppedCase{"ChatKey",
                        [](auto& test) {
                            test.toPlayJustAfterAHeight();
                            test.typeText("hi");
                        },
                        [](auto& test) { test.key(Qt::Key_Return); },
                        [](auto&) { return std::string("CHAT hi"); }, 1,
                        [](auto& test) { EXPECT_EQ(test.match().Screen.ChatLine, "hi") << "not emptied"; }},
            DroppedCase{"RepeatInTheReader",
                        [](auto& test) {
                            test.toPlayJustAfterAHeight();
                            test.game.server.sendLine(0, "REPEAT");
                        },
                        [](auto& test) { test.run(400); }, [](auto& test) { return test.heightSent; }, 0,
                        [](auto& test) {
                            EXPECT_TRUE(test.match().PanelShown()) << "the poll dropped it";
                            EXPECT_THROW(test.online->Session.SendLastAgain(), LinkWriteFailed);
                            EXPECT_EQ(test.online->Session.LastSent, test.heightSent);
                        }},
            DroppedCase{"HeightEveryTwoSeconds", [](auto& test) { test.toPlayJustAfterAHeight(); },
                        [](auto& test) {
                            test.watch();
                            ASSERT_TRUE(test.runUntil([&] { return test.mainWindow.shown == 1; }, 15000));
                        },
                        [](auto& test) { return test.heightSent; }, 1,
                        [](auto& test) {
                            // The watchdog came at least 5.5 s after the close: two reports at
                            // least went to the dropped link, and one box came.
                            EXPECT_GE(test.mainWindow.shownAt - test.closedAt, 9000u);
                            EXPECT_TRUE(test.whenStatus("Connection to the server lost."));
                            EXPECT_TRUE(test.released());
                        }}),
        ::testing::Bool()),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "AfterThePoll" : "BeforeThePoll");
    });

} // namespace
} // namespace online_test
