// The game's windows under a real window manager (openbox in Xvfb): what the
// window manager offers on each window, read back from
// _NET_WM_ALLOWED_ACTIONS, and the window each one stays with. The windows
// are window_manager_probe's.
#include "tests/platform/TestXServer.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
// Bound on every wait for the window manager or the probe, both separate processes; 15 seconds
// lets a slow Xvfb start still pass.
constexpr auto kPatience = std::chrono::seconds(15);

// Real time: the window manager is another process.
bool waitFor(const std::function<bool()>& done)
{
    // Polls done every 20 ms and returns true as soon as it holds. It returns false only after a
    // check that failed once the deadline had passed, so done is always called at least once.
    const auto until = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A second client connection to the test display, apart from the probe's, that reads back what the
// window manager wrote; each query waits for its reply. Copying is deleted because the destructor
// disconnects the single connection, and two copies would disconnect it twice.
class XReader {
public:
    // xcb_connect returns a connection object in an error state rather than null when the display
    // cannot be reached, so connected() must be checked before any query.
    explicit XReader(const QString& display) : connection_(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~XReader() { xcb_disconnect(connection_); }
    XReader(const XReader&) = delete;
    XReader& operator=(const XReader&) = delete;

    bool connected() { return !xcb_connection_has_error(connection_); }

    // Interns with only_if_exists set to 0, so a name the server does not know yet is created
    // rather than answered with none.
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        // A failed request gives no reply; XCB_ATOM_NONE then stands for the atom and matches no
        // property.
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Gives an empty string when the request fails, so an unreadable action atom shows up as "" in
    // the action set.
    std::string atomName(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
        std::string name;
        if (reply)
            name.assign(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)));
        std::free(reply);
        return name;
    }

    // A property of 32-bit items (atoms, windows).
    std::vector<uint32_t> items(uint32_t window, const char* property)
    {
        // Asks for at most 64 32-bit units of any type. A longer list comes back cut, and a
        // missing property or one of another format gives an empty vector.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The value length is in bytes, so it is divided by 4 for 32-bit items: 3 atoms give
            // 12 bytes and 3 items.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // Turns the atom list into names; a set makes the order in which the window manager lists the
    // actions irrelevant.
    std::set<std::string> allowedActions(uint32_t window)
    {
        std::set<std::string> names;
        for (uint32_t action : items(window, "_NET_WM_ALLOWED_ACTIONS"))
            names.insert(atomName(action));
        return names;
    }

    // Root of the first screen, the one Xvfb is started with.
    uint32_t root() { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

private:
    xcb_connection_t* connection_;
};

enum class Border { CloseOnly, CloseAndMinimise };

struct Expected {
    const char* window;
    Border border;
    // When it is null, the test does not check WM_TRANSIENT_FOR for that window.
    const char* owner; // the window it stays with, or none
};

// What each window's border gives: the close box alone for the high-score,
// settings, mail, news and opponent's-well windows; the close box and the
// minimise box for the rest. None is maximised or resized.
const Expected kWindows[] = {
    {"MainForm", Border::CloseAndMinimise, nullptr},
    {"Highscore", Border::CloseOnly, "MainForm"},
    {"Settings", Border::CloseOnly, "MainForm"},
    {"Online", Border::CloseAndMinimise, nullptr},
    {"Mail", Border::CloseOnly, "Online"},
    {"Registration", Border::CloseAndMinimise, nullptr},
    {"WhosOnline", Border::CloseAndMinimise, nullptr},
    {"NewsForm", Border::CloseOnly, nullptr},
    {"NetworkGame", Border::CloseAndMinimise, nullptr},
    {"OpponentsField", Border::CloseOnly, nullptr},
};

// Starts Xvfb, then openbox on it, then the probe with a temporary program folder, and collects
// the window ids the probe prints. If Xvfb or openbox is absent, the test is skipped rather than
// failed.
class UnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestXServer::installed())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x_.start(1024, 768)) << x_.error().toStdString();
        reader_ = std::make_unique<XReader>(x_.display());
        ASSERT_TRUE(reader_->connected());

        // The window manager and the probe get the same client environment, so both talk to the
        // Xvfb display and not to any desktop display.
        const QProcessEnvironment environment = x11ClientEnvironment(x_.display());
        windowManager_.setProcessEnvironment(environment);
        windowManager_.start("openbox", {"--sm-disable"});
        // Started is not enough: the windows must be mapped only after openbox manages the screen,
        // or it would not decorate them.
        ASSERT_TRUE(windowManager_.waitForStarted(15000));
        // It manages the screen once it names its check window on the root.
        ASSERT_TRUE(waitFor([this] { return !reader_->items(reader_->root(), "_NET_SUPPORTING_WM_CHECK").empty(); }))
            << "openbox does not take the screen";

        // The probe needs the English language file in its program folder to build the windows'
        // texts.
        const std::string program = folder_.path().toStdString() + "/";
        writeBytes(program + "lang/English.lng", readBytes(std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/English.lng"));
        // No game server: the online window's connect fails at once.
        writeBytes(program + "Brimfall.ini", "[General]\nGameServerHost=127.0.0.1:1\nWebHost=127.0.0.1:1\n");
        probe_.setProcessEnvironment(environment);
        probe_.start(QString(BRIMFALL_TESTS_DIR) + "/window_manager_probe", {QString::fromStdString(program)});
        ASSERT_TRUE(probe_.waitForStarted(15000));
        // Reads the probe's standard output until "ready". Each wait for more output may take 15
        // seconds, and on failure the probe's standard error is shown; an ASSERT here ends SetUp.
        for (;;) {
            while (!probe_.canReadLine())
                ASSERT_TRUE(probe_.waitForReadyRead(15000)) << probe_.readAllStandardError().toStdString();
            const std::string line = probe_.readLine().trimmed().toStdString();
            if (line == "ready")
                break;
            const size_t space = line.find(' ');
            // Lines beginning "box " are skipped, since box text may hold spaces. Any other line
            // is split at its first space, with the id in decimal: "Mail 123" stores
            // windows_["Mail"] = 123.
            if (line.rfind("box ", 0) != 0 && space != std::string::npos)
                windows_[line.substr(0, space)] = uint32_t(std::stoul(line.substr(space + 1)));
        }
    }

    void TearDown() override
    {
        // Closing the probe's standard input makes it exit at once. It is killed if it has not
        // done so within 10 seconds.
        if (probe_.state() != QProcess::NotRunning) {
            probe_.closeWriteChannel();
            if (!probe_.waitForFinished(10000))
                probe_.kill();
            probe_.waitForFinished(5000);
        }
        if (windowManager_.state() != QProcess::NotRunning) {
            windowManager_.terminate();
            if (!windowManager_.waitForFinished(5000))
                windowManager_.kill();
            windowManager_.waitForFinished(5000);
        }
        // The reader disconnects before the X server stops, while its display still exists.
        reader_.reset();
        x_.stop();
    }

    TestXServer x_;
    std::unique_ptr<XReader> reader_;
    QProcess windowManager_;
    QProcess probe_;
    QTemporaryDir folder_;
    // Window name as the probe printed it, mapped to its X window id.
    std::map<std::string, uint32_t> windows_;
};

TEST_F(UnderAWindowManager, EachWindowOffersWhatItsBorderGivesAndStaysWithItsOwner)
{
    // Windows are checked one by one; SCOPED_TRACE puts the window's name on every failure inside
    // the loop.
    for (const Expected& expected : kWindows) {
        SCOPED_TRACE(expected.window);
        ASSERT_TRUE(windows_.count(expected.window));
        const uint32_t window = windows_.at(expected.window);
        std::set<std::string> actions;
        // Told once the window manager has taken the window on, and again
        // when a hint changes.
        waitFor([&] {
            actions = reader_->allowedActions(window);
            // Settled means the close action is there and the minimise action is present exactly
            // when the border should have it. The wait's result is ignored, so that after a
            // timeout the EXPECTs below report which action is wrong from the last reading.
            const bool settled = actions.count("_NET_WM_ACTION_CLOSE") &&
                (expected.border == Border::CloseAndMinimise) == bool(actions.count("_NET_WM_ACTION_MINIMIZE"));
            return settled;
        });
        EXPECT_TRUE(actions.count("_NET_WM_ACTION_CLOSE"));
        EXPECT_EQ(actions.count("_NET_WM_ACTION_MINIMIZE"), expected.border == Border::CloseAndMinimise ? 1u : 0u);
        // No window may offer horizontal or vertical maximising or resizing, whatever its border.
        for (const char* never :
             {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_EQ(actions.count(never), 0u) << never;

        if (expected.owner) {
            const uint32_t owner = windows_.at(expected.owner);
            // WM_TRANSIENT_FOR must hold exactly one item, the owner's id; it is waited for
            // because the hint may be set after mapping.
            EXPECT_TRUE(waitFor([&] { return reader_->items(window, "WM_TRANSIENT_FOR") == std::vector<uint32_t>{owner}; }))
                << "not transient for " << expected.owner;
        }
    }
}

} // namespace
