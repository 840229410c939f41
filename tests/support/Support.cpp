#include "tests/support/Support.h"
#include "platform/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace support {
namespace {

struct State {
    VirtualClock clock;
    ScriptedDialogs dialogs;
    FakeAudio audio;
    RecordingShell shell;
    FakeDisplayModes displayModes;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<platform::Registry> registry;
};

State& state()
{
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
        s.displayModes.reset();
        s.registry.reset();
        s.temp = std::make_unique<QTemporaryDir>();
        s.registry = std::make_unique<platform::Registry>(s.temp->path() + "/registry.ini");
        platform::setClock(&s.clock);
        platform::setDialogs(&s.dialogs);
        platform::setAudio(&s.audio);
        platform::setShell(&s.shell);
        platform::setDisplayModes(&s.displayModes);
        platform::setRegistry(s.registry.get());
        platform::resetTerminated();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (state().dialogs.pending() != 0)
            ADD_FAILURE() << state().dialogs.pending() << " scripted box(es) never came";
    }
};

void sendKey(QWidget& window, QEvent::Type type, int qtKey, bool autoRepeat)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window)
        target = &window;
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

void installFreshServices()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
}

VirtualClock& clock() { return state().clock; }
ScriptedDialogs& dialogs() { return state().dialogs; }
FakeAudio& audio() { return state().audio; }
RecordingShell& shell() { return state().shell; }
FakeDisplayModes& displayModes() { return state().displayModes; }
platform::Registry& registry() { return *state().registry; }

std::string tempFolder()
{
    return QFile::encodeName(state().temp->path()).toStdString() + "/";
}

void pressKey(QWidget& window, int qtKey, bool autoRepeat)
{
    sendKey(window, QEvent::KeyPress, qtKey, autoRepeat);
}

void releaseKey(QWidget& window, int qtKey, bool autoRepeat)
{
    sendKey(window, QEvent::KeyRelease, qtKey, autoRepeat);
}

} // namespace support
