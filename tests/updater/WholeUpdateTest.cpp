// A whole "PART" update: three files, one in a new sub-folder and one in
// place of the text library, from the game server's greeting to the game
// started again, without Updater ever loading the text library.
#include "tests/updater/UpdaterFixture.h"

#include <QProgressBar>
#include <QPushButton>
#include <fstream>

namespace updater_test {
namespace {

// Every file mapped into this process.
std::string mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

TEST_F(UpdaterFixture, APartUpdateOfThreeFilesEndsWithTheGameStarted)
{
    writeFile(folder + "libtolvex.so", "the text library, as installed", 0755);
    Release r;
    r.files = {{"Brimfall", "the game, version 1.0.1"},
               {"Sounds/Big!Bang.wav", "RIFF a new bang"},
               {"libtolvex.so", "the text library, version 1.0.1"}};
    serve(r);
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); })) << status();

    EXPECT_EQ(form->NewVersion->text().toStdString(), "1.0.1");
    EXPECT_EQ(readBytes(folder + "Brimfall"), "the game, version 1.0.1");
    EXPECT_EQ(readBytes(folder + "Sounds/Big Bang.wav"), "RIFF a new bang");
    EXPECT_EQ(readBytes(folder + "libtolvex.so"), "the text library, version 1.0.1");
    EXPECT_EQ(modeOf(folder + "Brimfall"), 0755u);
    EXPECT_EQ(modeOf(folder + "libtolvex.so"), 0755u);
    EXPECT_EQ(modeOf(folder + "Sounds/Big Bang.wav"), 0644u);
    EXPECT_FALSE(fs::exists(folder + "Update"));
    EXPECT_EQ(form->ProgressBar1->value(), form->ProgressBar1->maximum());
    EXPECT_EQ(form->ProgressBar1->maximum(), 4);
    EXPECT_TRUE(support::dialogs().boxes().empty());
    EXPECT_TRUE(started().empty()) << "the game starts when the window closes";

    form->BitBtn1->click();
    EXPECT_TRUE(form->Ended());
    ASSERT_EQ(support::shell().calls.size(), 1u);
    EXPECT_EQ(support::shell().calls[0].target, folder + "Brimfall");
    EXPECT_EQ(support::shell().calls[0].workingFolder, folder);

    const std::string maps = mappedFiles();
    EXPECT_EQ(maps.find("libtolvex.so"), std::string::npos) << "the text library is never loaded";
    EXPECT_EQ(maps.find("libquilmar.so"), std::string::npos) << "the version library is closed again";
}

} // namespace
} // namespace updater_test
