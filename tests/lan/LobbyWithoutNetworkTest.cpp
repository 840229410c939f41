// Without the network module in the program folder the lobby fails as it
// does on a machine without a network, each way with the box it already has.
#include "platform/core/NetModule.h"
#include "tests/lan/LanFixture.h"

namespace {

using platform::BoxAnswer;

struct LobbyWithoutNetwork : OneSidedTest {
    // The test's program folder holds no network module.
    LobbyWithoutNetwork() { net::UseModuleFolder(programFolder); }
};

TEST_F(LobbyWithoutNetwork, HostGameSaysThePortCannotBeOpenedAndKeepsWaiting)
{
    TMainForm& host = makeForm();
    support::dialogs().type("3").answer(BoxAnswer::Ok);
    click(host.Button2);
    click(host.Button9);
    host.Button7Click();
    ASSERT_FALSE(support::dialogs().boxes().empty());
    EXPECT_EQ(support::dialogs().boxes().back().text,
              "Port 3311 is already in use. Close the program that uses it and try again.");
    EXPECT_FALSE(host.Lobby().Session.Listening());
    EXPECT_TRUE(host.Lobby().Label8->isVisible());
}

TEST_F(LobbyWithoutNetwork, SearchShowsOneBoxAndLetsTheUserSearchAgain)
{
    TMainForm& guest = makeForm();
    support::dialogs().answer(BoxAnswer::Ok);
    joinGame(guest);
    ASSERT_TRUE(waitFor([] { return support::dialogs().pending() == 0; }, 5000));
    EXPECT_EQ(support::dialogs().boxes().back().text, "An unknown network error occurred.");
    EXPECT_EQ(support::dialogs().boxes().back().kind, platform::BoxKind::Error);
    EXPECT_TRUE(guest.Lobby().Button11->isEnabled());
    waitFor([] { return false; }, 500);
    EXPECT_EQ(support::dialogs().boxes().size(), 1u);
}

} // namespace
