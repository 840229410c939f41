/*
 * Keeps one FakeDisplayModes for the whole test binary and, through a gtest listener, clears it
 * and installs it as the platform's display modes before each test. Keys go as key events straight
 * to the focused widget of the window.
 */
#include "tests/support/Support.h"
#include "platform/DisplayModes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace support {
namespace {

FakeDisplayModes& modes()
{
    static FakeDisplayModes m;
    return m;
}

class FreshWindowServices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        modes().reset();
        platform::setDisplayModes(&modes());
    }
};

void sendKey(QWidget& window, QEvent::Type type, int qtKey, bool autoRepeat)
{
    QWidget* target = QApplication::focusWidget();
    // If focus is in another window or nowhere, the key goes to the window itself.
    if (!target || target->window() != &window)
        target = &window;
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

// gtest takes ownership of the appended listener.
void installFreshWindowServices()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWindowServices);
}

FakeDisplayModes& displayModes() { return modes(); }

void pressKey(QWidget& window, int qtKey, bool autoRepeat)
{
    sendKey(window, QEvent::KeyPress, qtKey, autoRepeat);
}

void releaseKey(QWidget& window, int qtKey, bool autoRepeat)
{
    sendKey(window, QEvent::KeyRelease, qtKey, autoRepeat);
}

} // namespace support
