// Pictures of the main window's menu states and of the settings window in
// both shipped languages, for a person to look at (build/screenshots/).
#include "WindowsFixture.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using Screenshots = WindowsTest;

TEST_F(Screenshots, MainWindowAndSettingsInEveryLanguage)
{
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        writeSettings({"0", "1", "1", "0", "1", "0", "0", language});
        start();
        const std::string suffix = std::string("_") + language;
        support::screenshot(main(), "main_menu" + suffix);

        click(main().Button1);
        QTest::mouseClick(main().RadioButton2, Qt::LeftButton, {}, QPoint(6, 12));
        ASSERT_TRUE(main().SpinEdit2->isVisible());
        support::screenshot(main(), "main_singleplayer" + suffix);

        click(main().Button2);
        click(main().Button9);
        ASSERT_TRUE(main().GroupBox3->isVisible());
        support::screenshot(main(), "main_multiplayer" + suffix);

        click(main().Button12);
        ASSERT_TRUE(settings().isVisible());
        support::screenshot(settings(), "settings" + suffix);
        windows.reset();
    }
}

} // namespace
