// The program's start: one running copy per user, then the windows.
#include "WindowsFixture.h"
#include "highscore/HighscoreForm.h"
#include "online/Mail.h"
#include "online/Registration.h"
#include "online/WhosOnlineForm.h"
#include "online/NewsForm.h"
#include "platform/Application.h"
#include "platform/Resources.h"

#include <QIcon>
#include <QImage>

namespace {

using ProgramTest = WindowsTest;

// Takes the lock under the program's name first, as a running copy would. It sets a marker title
// and then starts a second copy against the same lock folder. The dialog support is primed to
// answer Ok, so the single message box returns. A null result means StartProgram stopped before
// building any window.
TEST_F(ProgramTest, ASecondCopyShowsTheMessageAndEndsTouchingNothing)
{
    const QString lockFolder = QString::fromStdString(support::tempFolder());
    platform::SingleInstance running;
    ASSERT_EQ(running.acquire("MorvinoBrimfall", lockFolder), platform::InstanceLock::Acquired);
    // The marker title lets the test show that a refused start never set the application title.
    platform::setApplicationTitle("untouched");

    support::dialogs().answer(platform::BoxAnswer::Ok);
    platform::SingleInstance second;
    // The folder lambda is handed over, but the empty ProgramFolder checked below shows the
    // refused start never applied it.
    std::unique_ptr<GameWindows> started = StartProgram(second, lockFolder, [this] { return programFolder; });

    EXPECT_EQ(started, nullptr);
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    const auto& box = support::dialogs().boxes()[0];
    EXPECT_EQ(box.kind, platform::BoxKind::Plain);
    EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
    EXPECT_EQ(box.text, "Brimfall is already running.");
    // No window, no folder, no file, no music, no title.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_FALSE(fs::exists(userData));
    EXPECT_EQ(session().ProgramFolder, "");
    EXPECT_EQ(support::audio().lastPlayer, nullptr);
    EXPECT_EQ(platform::applicationTitle(), "untouched");
    // The application title is process-wide, so it is put back to the program's name for the tests
    // that follow.
    platform::setApplicationTitle("Brimfall");
}

// Both a usable lock folder and a path that does not exist must lead to a normal start: no message
// box, only the main window visible, the title set and the default records written.
TEST_F(ProgramTest, TheFirstCopyOrOneThatCannotTryTheLockStartsWithItsWindowsInOrder)
{
    const QString free = QString::fromStdString(support::tempFolder());
    // No such folder exists beneath the temp folder, so the lock cannot even be tried there; the
    // start goes on as if it were free.
    const QString unusable = QString::fromStdString(support::tempFolder() + "no/such/folder");
    for (const QString& lockFolder : {free, unusable}) {
        SCOPED_TRACE(lockFolder.toStdString());
        platform::SingleInstance lock;
        std::unique_ptr<GameWindows> started = StartProgram(lock, lockFolder, [this] { return programFolder; });
        ASSERT_NE(started, nullptr);
        EXPECT_TRUE(support::dialogs().boxes().empty());
        EXPECT_TRUE(started->MainForm().isVisible());
        EXPECT_FALSE(started->Settings().isVisible());
        EXPECT_FALSE(started->Mail().isVisible());
        EXPECT_FALSE(started->Registration().isVisible());
        EXPECT_EQ(platform::applicationTitle(), "Brimfall");
        // Compares raw bytes, so the start must write exactly the default records in the encoding
        // recordBytes produces.
        EXPECT_EQ(readBytes(settingsPath()), recordBytes(kDefaultSettings));
    }
}

// The start shows the main window and makes nothing hidden before it: the
// other windows come, all five, the first time one of them is needed.
TEST_F(ProgramTest, TheHiddenWindowsAreMadeWhenTheFirstOfThemIsNeeded)
{
    // Each case pairs the first action that needs a hidden window with the window that action
    // should leave visible.
    struct Case {
        const char* name;
        std::function<void(GameWindows&)> first;
        std::function<QWidget&(GameWindows&)> shown;
    };
    const Case cases[] = {
        {"Settings", [](GameWindows& w) { click(w.MainForm().Button12); },
         [](GameWindows& w) -> QWidget& { return w.Settings(); }},
        {"A-type high scores", [](GameWindows& w) { click(w.MainForm().Button4); },
         [](GameWindows& w) -> QWidget& { return w.Highscore(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SingleInstance lock;
        std::unique_ptr<GameWindows> started =
            StartProgram(lock, QString::fromStdString(support::tempFolder()), [this] { return programFolder; });
        ASSERT_NE(started, nullptr);
        // Right after the start, the main window is the only top-level widget, because the others
        // do not exist yet.
        EXPECT_EQ(QApplication::topLevelWidgets(), QWidgetList{&started->MainForm()});
        EXPECT_FALSE(started->OtherWindowsMade());

        c.first(*started);
        EXPECT_TRUE(started->OtherWindowsMade());
        const QWidgetList shown = QApplication::topLevelWidgets();
        // All five windows come into being together, but only the one the click asked for is
        // visible.
        for (QWidget* other : std::initializer_list<QWidget*>{&started->Highscore(), &started->Settings(),
                                                              &started->Mail(), &started->Registration(),
                                                              &started->WhosOnline()}) {
            EXPECT_TRUE(shown.contains(other));
            EXPECT_EQ(other->isVisible(), other == &c.shown(*started));
        }
        // A window left open as modal would stay active into the next round, so it is closed
        // before the windows are destroyed.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        // Destroys every window so the next case starts from nothing.
        started.reset();
    }
}

// Set once at the start, the program's icon is every window's, those made
// later included.
TEST_F(ProgramTest, EveryWindowCarriesTheProgramIcon)
{
    // Clears the application-wide icon, so a passing check shows that the start set the icon
    // itself.
    QGuiApplication::setWindowIcon(QIcon());
    platform::SingleInstance lock;
    std::unique_ptr<GameWindows> started =
        StartProgram(lock, QString::fromStdString(support::tempFolder()), [this] { return programFolder; });
    ASSERT_NE(started, nullptr);
    // Lets pending events run so the icon set during the start reaches every window before it is
    // read.
    QCoreApplication::processEvents();
    // The reference picture is the program icon scaled to 64x64. Each window's icon is rendered at
    // that size and format and compared pixel for pixel.
    const QImage icon =
        platform::iconResource("Brimfall").scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
    ASSERT_FALSE(icon.isNull());
    // A window made only after the start, to show that later windows get the icon too.
    TNewsForm* news = ShowNewsWindow("News");
    for (QWidget* window : std::initializer_list<QWidget*>{&started->MainForm(), &started->Highscore(),
                                                           &started->Settings(), &started->Mail(),
                                                           &started->Registration(), &started->WhosOnline(), news}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->windowIcon().pixmap(icon.size()).toImage().convertToFormat(icon.format()), icon);
    }
    // The news window goes with the others.
    started.reset();
    // Clears the icon again so it does not carry over into other tests.
    QGuiApplication::setWindowIcon(QIcon());
}

} // namespace
