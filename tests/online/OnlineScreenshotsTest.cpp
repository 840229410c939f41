// Screenshots of the online window for a person to look at: the log-in
// panel and the text of each end (the lobby, the who's-online and the news
// windows are taken by their own tests).
#include "OnlineFixture.h"
#include "tests/support/DeadPorts.h"

namespace online_test {
namespace {

using Screenshots = OnlineTest;

// Takes a screenshot once the window shows this status text (inside the end's wait).
struct ShotWhenShown {
    // Takes screenshots of the online window for each way its connection can end. Each test sets
    // up one failure: a refused port, a locked greeting, a cleared greeting, a newer version
    // refused, a lost lobby connection or a port that never answers. ShotWhenShown then checks the
    // status label every 5 ms and takes the picture while that status text is on screen. The test
    // runs until the fixture's main window records a show, then checks that the picture was taken.
    // The log-in and connecting pictures are taken directly, with no wait.
    platform::Timer probe {5};
    // Set by the first matching tick, and every later tick returns early, so each instance takes
    // at most one picture.
    bool taken = false;
    ShotWhenShown(QPointer<TOnline>& online, const std::string& status, const std::string& name)
    {
        // The QPointer is captured by reference so the probe sees it turn null once the window is
        // deleted, and the null test guards that case; the probe must not outlive the fixture's
        // pointer.
        probe.OnTimer = [&online, status, name, this] {
            if (taken || !online || text(online->StatusLabel) != status)
                return;
            taken = true;
            support::screenshot(*online, name);
        };
        probe.setEnabled(true);
    }
};

TEST_F(Screenshots, LogInPanel)
{
    toLogin();
    online->LoginPanel->Username->setText("alice");
    online->LoginPanel->Password->setText("secret");
    support::screenshot(*online, "online-login");
}

TEST_F(Screenshots, Connecting)
{
    open();
    support::screenshot(*online, "online-connecting");
}

TEST_F(Screenshots, RefusedConnect)
{
    support::RefusingPort refusing;
    pointAt(refusing.address());
    open();
    // The probe is armed after open() and before runUntil pumps events, so it is already running
    // when the end's status text appears.
    ShotWhenShown shot(online, "Cannot connect to the game server.", "online-end-no-connection");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

TEST_F(Screenshots, Locked)
{
    game.server.greeting = "LOCKED";
    open();
    ShotWhenShown shot(online, "The server is closed for maintenance. Please try again later.", "online-end-locked");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

TEST_F(Screenshots, GreetingTimeOut)
{
    // With the greeting cleared, the end expected is the greeting time-out rather than a locked or
    // too-old server.
    game.server.greeting.clear();
    open();
    ShotWhenShown shot(online, "The server did not answer in time.", "online-end-greeting-timeout");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

TEST_F(Screenshots, RefusedUpdate)
{
    // A version one above ours is announced, and answering No to the update box refuses it, which
    // leads to the too-old end.
    game.server.greeting = "Current version is " + std::to_string(GetVersionInt() + 1);
    support::dialogs().answer(platform::BoxAnswer::No);
    open();
    ShotWhenShown shot(online, "Your version of Brimfall is too old for the server.", "online-end-too-old");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

TEST_F(Screenshots, ConnectionLostInTheLobby)
{
    toLobby();
    ShotWhenShown shot(online, "Connection to the server lost.", "online-end-connection-lost");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

TEST_F(Screenshots, ConnectTimeOut)
{
    support::UnansweredPort hole;
    pointAt(hole.address());
    open();
    ShotWhenShown shot(online, "The game server does not answer.", "online-end-no-answer");
    runUntil([this] { return mainWindow.shown > 0; });
    EXPECT_TRUE(shot.taken);
}

} // namespace
} // namespace online_test
