/*
 * Keeps one process-wide set of fake services. A gtest listener replaces them with fresh instances
 * and installs them into the platform before every test case, then fails any test that left
 * scripted boxes unused. The accessors hand tests the current instances.
 */
#include "tests/support/CoreSupport.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/NetModule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace support {
namespace {

struct State {
    VirtualClock clock;
    ScriptedDialogs dialogs;
    FakeAudio audio;
    RecordingShell shell;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<platform::Registry> registry;
};

State& state()
{
    // A function-local static is built on first use and kept until the program exits, so the
    // accessors work from any test.
    static State s;
    return s;
}

// Fresh services before each test case, and a check of the script after it.
class FreshServices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        State& s = state();
        s.clock.reset();
        s.dialogs.reset();
        s.audio.reset();
        s.shell.reset();
        // The old registry is destroyed before replacing temp removes the folder that holds its
        // file.
        s.registry.reset();
        s.temp = std::make_unique<QTemporaryDir>();
        // The registry is built on the new test's folder, so no settings carry over from one test
        // case to the next.
        s.registry = std::make_unique<platform::Registry>(s.temp->path() + "/registry.ini");
        platform::setClock(&s.clock);
        platform::setDialogs(&s.dialogs);
        platform::setAudio(&s.audio);
        platform::setShell(&s.shell);
        platform::setRegistry(s.registry.get());
        platform::resetTerminated();
        // The network module of this build, opened by its full path as the
        // game opens it from its program folder.
        net::UseModuleFolder(BRIMFALL_DIST_DIR "/");
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Checked when the test ends, so the failure is charged to the test that scripted the
        // boxes.
        if (state().dialogs.pending() != 0)
            ADD_FAILURE() << state().dialogs.pending() << " scripted box(es) never came";
    }
};

} // namespace

void usePrivateHome(const QTemporaryDir& home)
{
    // Each variable gets its own lower-case subfolder, e.g. XDG_RUNTIME_DIR points to
    // <home>/xdg_runtime_dir, and only the owner may access it.
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        QString dir = home.path() + "/" + QString(var).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
}

void installFreshServices()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
}

VirtualClock& clock() { return state().clock; }
ScriptedDialogs& dialogs() { return state().dialogs; }
FakeAudio& audio() { return state().audio; }
RecordingShell& shell() { return state().shell; }
// Valid only once a test case has started, because the registry is created in OnTestStart.
platform::Registry& registry() { return *state().registry; }

std::string tempFolder()
{
    return QFile::encodeName(state().temp->path()).toStdString() + "/";
}

} // namespace support
