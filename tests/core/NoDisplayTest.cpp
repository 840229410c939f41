// Without a window system the programs say so and end; they do not abort.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(NoDisplay, TheProgramsEndWithAMessageInsteadOfACrash)
{
    for (const char* program : {"Brimfall", "Updater"}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing all three leaves Qt no display to connect to, whichever platform plugin it
        // would pick.
        for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(var);
        process.setProcessEnvironment(env);
        process.start(QString(BRIMFALL_DIST_DIR) + "/" + program, {});
        // A hang past ten seconds fails the case; a normal exit with code 1 and the display
        // message on standard error are required, ruling out an abort.
        ASSERT_TRUE(process.waitForFinished(10000)) << program;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program;
        EXPECT_EQ(process.exitCode(), 1) << program;
        EXPECT_TRUE(process.readAllStandardError().contains("needs an X11 or Wayland display")) << program;
    }
}

} // namespace
