// The screen-mode switch on a real X server that the test starts itself:
// the switch at start, and the restore helper putting the found mode back
// however the program ends. The program is screen_mode_probe, which runs the
// main window's rule over the system's modes as the game does.
#include "tests/platform/TestXServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
const char* const kNotSupported = "box Bildschirm unterst\xFCtzt diese Aufl\xF6sung nicht";

// Polls what the X server or the process table shows; true once it holds.
bool eventually(const std::function<bool()>& holds, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(10);
    }
    return true;
}

std::string statOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    return stat;
}

// Gone, or a zombie that nobody has reaped yet.
bool ended(pid_t pid)
{
    const std::string stat = statOf(pid);
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || stat.compare(paren + 2, 1, "Z") == 0;
}

class Probe {
public:
    Probe()
    {
        // Its own process group, so that the group can be ended as a
        // desktop ends a program's; and it goes when the test goes. The
        // ending signals as a desktop session has them, whatever the test
        // runner left ignored (nohup ignores SIGHUP).
        process_.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::signal(SIGHUP, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
    ~Probe()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    void start(const QString& display, const QStringList& extra = {},
               const QString& helper = QString(BRIMFALL_DIST_DIR) + "/Screenmode-restore")
    {
        process_.setProcessEnvironment(x11ClientEnvironment(display));
        process_.start(QString(BRIMFALL_TESTS_DIR) + "/screen_mode_probe", QStringList{lockFolder_.path(), helper} + extra);
    }

    // Its lines up to and including the first that is last (empty lines after a time-out).
    Lines until(const std::string& last)
    {
        Lines lines;
        while (lines.empty() || lines.back() != last) {
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(15000)) {
                    lines.push_back("(no more lines: " + process_.readAllStandardError().toStdString() + ")");
                    return lines;
                }
            lines.push_back(process_.readLine().trimmed().toStdString());
        }
        return lines;
    }

    void say(const char* line) { process_.write(line); }
    pid_t pid() const { return pid_t(process_.processId()); }
    void endNormally() { process_.closeWriteChannel(); }
    void signal(int sig) { ::kill(pid(), sig); }
    void signalGroup(int sig) { ::kill(-pid(), sig); }
    bool waitForEnd() { return process_.waitForFinished(10000); }
    int exitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }
    QString lockFile() const { return lockFolder_.path() + "/BrimfallProbe.lock"; }

    // The restore helper it started; 0 when none.
    pid_t helper() const
    {
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t candidate = entry.toInt(&number);
            if (!number)
                continue;
            const std::string stat = statOf(candidate);
            const size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            if (stat.substr(open + 1, close - open - 1) != "Screenmode-rest")
                continue;
            if (std::stoi(stat.substr(close + 4)) == pid())
                return candidate;
        }
        return 0;
    }

private:
    QProcess process_;
    QTemporaryDir lockFolder_;
};

class RealXScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestXServer::installed())
            GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";
    }
    TestXServer x;

    // A 1024 x 768 screen in an 800 x 560 mode, which the probe switches
    // up; helper is then the restore helper it started.
    void startSwitched(Probe& probe, pid_t& helper)
    {
        ASSERT_TRUE(x.start(1024, 768)) << x.error().toStdString();
        ASSERT_TRUE(x.setMode(x.addMode(800, 560)));
        probe.start(x.display());
        ASSERT_EQ(probe.until("running").at(1), "applied 1");
        helper = probe.helper();
        ASSERT_NE(helper, 0);
    }
};

TEST_F(RealXScreen, TheSwitchLastsUntilTheProgramEndsHoweverItEnds)
{
    ASSERT_TRUE(x.start(1024, 768)) << x.error().toStdString();
    const uint32_t small = x.addMode(800, 560);
    ASSERT_NE(small, 0u);
    struct End {
        const char* name;
        std::function<void(Probe&)> end;
        bool normal;
    };
    const End ends[] = {
        {"a normal end", [](Probe& p) { p.endNormally(); }, true},
        {"SIGKILL", [](Probe& p) { p.signal(SIGKILL); }, false},
        {"its process group killed", [](Probe& p) { p.signalGroup(SIGKILL); }, false},
        {"SIGTERM to its process group", [](Probe& p) { p.signalGroup(SIGTERM); }, false},
        {"SIGHUP to its process group", [](Probe& p) { p.signalGroup(SIGHUP); }, false},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(x.setMode(small));
        ASSERT_EQ(x.pictureSize(), QSize(800, 560));
        Probe probe;
        probe.start(x.display());
        // Qt knows the new screen before anything is placed on it.
        EXPECT_EQ(probe.until("running"), (Lines{"height 560", "applied 1", "qt 1024x768", "running"}));
        EXPECT_EQ(x.pictureSize(), QSize(1024, 768));
        EXPECT_EQ(x.screenSize(), QSize(1024, 768));
        const pid_t helper = probe.helper();
        EXPECT_NE(helper, 0);

        e.end(probe);
        ASSERT_TRUE(probe.waitForEnd());
        EXPECT_EQ(probe.exitCode(), e.normal ? 0 : -1);
        EXPECT_TRUE(eventually([&] { return x.pictureSize() == QSize(800, 560); })) << x.pictureSize().width();
        EXPECT_EQ(x.screenSize(), QSize(800, 560));
        EXPECT_TRUE(eventually([&] { return ended(helper); }));
    }
}

TEST_F(RealXScreen, TheHelperLeavesTheSessionIgnoresEndingSignalsAndHoldsOnlyItsOwnPipeEnds)
{
    Probe probe;
    pid_t helper = 0;
    ASSERT_NO_FATAL_FAILURE(startSwitched(probe, helper));
    EXPECT_EQ(::getsid(helper), helper);
    EXPECT_NE(::getpgid(helper), ::getpgid(probe.pid()));

    // Standard input reads the game's pipe, standard output writes the
    // ready byte; besides them only its own connection to the server: not
    // the game's write end (whose close is the signal to restore), not the
    // single-instance lock.
    const QString lock = QFileInfo(probe.lockFile()).canonicalFilePath();
    ASSERT_FALSE(lock.isEmpty());
    const QString fds = QString("/proc/%1/fd").arg(helper);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        std::error_code error;
        const QString target = QString::fromStdString(
            std::filesystem::read_symlink((fds + "/" + fd).toStdString(), error).string());
        SCOPED_TRACE(fd.toStdString() + " -> " + target.toStdString());
        EXPECT_NE(target, lock);
        std::ifstream info(QString("/proc/%1/fdinfo/%2").arg(helper).arg(fd).toStdString());
        std::string word, flags;
        while (info >> word)
            if (word == "flags:" && info >> flags)
                break;
        const int access = std::stoi(flags, nullptr, 8) & 3;
        if (fd == "0") {
            EXPECT_TRUE(target.startsWith("pipe:") && access == 0);
        } else if (fd == "1") {
            EXPECT_TRUE(target.startsWith("pipe:") && access == 1);
        } else if (fd != "2") {
            EXPECT_TRUE(target.startsWith("socket:"));
        }
    }

    for (int sig : {SIGHUP, SIGINT, SIGTERM})
        ::kill(helper, sig);
    QThread::msleep(100);
    EXPECT_FALSE(ended(helper));
    EXPECT_EQ(x.pictureSize(), QSize(1024, 768));
    probe.endNormally();
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_TRUE(eventually([&] { return x.pictureSize() == QSize(800, 560); }));
}

TEST_F(RealXScreen, AModeTheUserChoseMeanwhileStays)
{
    ASSERT_TRUE(x.start(1024, 768)) << x.error().toStdString();
    const uint32_t small = x.addMode(800, 560);
    const uint32_t chosen = x.addMode(960, 600);
    ASSERT_TRUE(x.setMode(small));
    Probe probe;
    probe.start(x.display());
    ASSERT_EQ(probe.until("running").at(1), "applied 1");
    const pid_t helper = probe.helper();
    ASSERT_TRUE(x.setMode(chosen));
    probe.signal(SIGKILL);
    ASSERT_TRUE(probe.waitForEnd());
    ASSERT_TRUE(eventually([&] { return ended(helper); }));
    EXPECT_EQ(x.pictureSize(), QSize(960, 600));
    EXPECT_EQ(x.screenSize(), QSize(960, 600));
}

TEST_F(RealXScreen, TheHelperEndsWithoutARestoreWhenTheServerGoes)
{
    Probe probe;
    pid_t helper = 0;
    ASSERT_NO_FATAL_FAILURE(startSwitched(probe, helper));
    x.stop();
    EXPECT_TRUE(eventually([&] { return ended(helper); }));
    probe.endNormally();
    EXPECT_TRUE(probe.waitForEnd());
}

// Where nothing can be switched the start goes on in the mode it found,
// with no box the main window's rule does not name, and no helper starts.
TEST_F(RealXScreen, NothingIsSwitchedAndNothingStartedWhereNoModeFits)
{
    struct Case {
        const char* name;
        QSize start;
        QStringList arguments;
        std::function<void(TestXServer&)> prepare;
        Lines lines;
        QString helper = QString(BRIMFALL_DIST_DIR) + "/Screenmode-restore";
    };
    const Case cases[] = {
        {"a server without RandR", {800, 560}, {"-extension", "RANDR"}, [](TestXServer&) {},
         {"height 560", "applied 0", "qt 800x560", "running"}},
        {"an output without a CRTC", {1024, 768}, {},
         [](TestXServer& server) {
             ASSERT_TRUE(server.setMode(server.addMode(800, 560)));
             ASSERT_TRUE(server.switchOff());
         },
         {"height 560", "applied 0"}},
        {"a screen 600 pixels high", {1024, 768}, {},
         [](TestXServer& server) { ASSERT_TRUE(server.setMode(server.addMode(1024, 600))); },
         {"height 600", "applied 0", "qt 1024x600", "running"}},
        // Nothing changes that would not be put back.
        {"a restore helper that cannot run", {1024, 768}, {},
         [](TestXServer& server) { ASSERT_TRUE(server.setMode(server.addMode(800, 560))); },
         {"height 560", "applied 1", "qt 800x560", "running"}, "/nonexistent/Screenmode-restore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestXServer server;
        ASSERT_TRUE(server.start(c.start.width(), c.start.height(), c.arguments)) << server.error().toStdString();
        c.prepare(server);
        const QSize before = server.pictureSize();
        Probe probe;
        probe.start(server.display(), {}, c.helper);
        Lines lines = probe.until("running");
        lines.resize(std::min(lines.size(), c.lines.size()));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(probe.helper(), 0);
        EXPECT_EQ(server.pictureSize(), before);
        probe.endNormally();
        EXPECT_TRUE(probe.waitForEnd());
        EXPECT_EQ(probe.exitCode(), 0);
    }
}

TEST_F(RealXScreen, AModeThatVanishesBeforeTheChangeLeavesTheScreenAsItWas)
{
    struct Case {
        const char* pause;
        Lines lines;
    };
    const Case cases[] = {
        // The test finds the mode gone: the rule's own box.
        {"pause-before-test", {"height 560", "paused", kNotSupported, "applied 0", "qt 800x560", "running"}},
        // Gone between the test and the change: no box, nothing changes.
        {"pause-before-apply", {"height 560", "paused", "applied 1", "qt 800x560", "running"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        TestXServer server;
        ASSERT_TRUE(server.start(1280, 1024)) << server.error().toStdString();
        const uint32_t wanted = server.addMode(1024, 768);
        ASSERT_TRUE(server.setMode(server.addMode(800, 560)));
        Probe probe;
        probe.start(server.display(), {c.pause});
        Lines lines = probe.until("paused");
        ASSERT_TRUE(server.removeMode(wanted));
        probe.say("go on\n");
        for (const std::string& line : probe.until("running"))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(server.pictureSize(), QSize(800, 560));
        EXPECT_EQ(probe.helper(), 0);
        probe.endNormally();
        EXPECT_TRUE(probe.waitForEnd());
        EXPECT_EQ(server.pictureSize(), QSize(800, 560));
    }
}

} // namespace
