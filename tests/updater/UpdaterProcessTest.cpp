// The built Updater, run as a program from a program folder of its own that
// also holds the text library: it never loads that library, and it closes
// the version library again before it connects.
#include "tests/support/CoreSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(UpdaterProgram, NeverLoadsTheTextLibrary)
{
    namespace fs = std::filesystem;
    support::FakeGameServer game; // greets nobody: Updater waits for its greeting
    const std::string folder = support::tempFolder() + "program/";
    fs::create_directories(folder);
    for (const char* file : {"Updater", "libquilmar.so", "libtolvex.so"})
        fs::copy_file(std::string(BRIMFALL_DIST_DIR) + "/" + file, folder + file);
    writeBytes(folder + "Brimfall.ini", "[General]\nGameServerHost=" + game.address() + "\n");

    QProcess updater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    updater.setProcessEnvironment(environment);
    updater.start(QString::fromStdString(folder + "Updater"), {});
    ASSERT_TRUE(updater.waitForStarted(5000));
    // Once it connects, its window is up and the version was read.
    ASSERT_TRUE(game.waitForClients(1, 10000)) << updater.readAllStandardError().toStdString();

    const std::string maps = readBytes("/proc/" + std::to_string(updater.processId()) + "/maps");
    EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos) << "the maps were read";
    EXPECT_EQ(maps.find("libtolvex.so"), std::string::npos);
    EXPECT_EQ(maps.find("libquilmar.so"), std::string::npos);
    updater.kill();
    updater.waitForFinished(5000);
}

} // namespace
