// The installation puts all files in place or none: a failure at any step,
// the renames included, leaves the program folder as it was.
#include "tests/updater/UpdaterFixture.h"
#include "updater/installer/UpdateInstaller.h"

#include <fstream>
#include <set>

namespace updater_test {
namespace {

struct UpdateInstallerTest : ::testing::Test {
    const std::string folder = support::tempFolder() + "program/";
    const std::string downloads = support::tempFolder() + "downloads/";

    UpdateInstallerTest()
    {
        fs::create_directories(folder);
        fs::create_directories(downloads);
        writeFile(folder + "Brimfall", "old game", 0755);
        writeFile(folder + "libtolvex.so", "old library", 0750);
        writeFile(folder + "notes.txt", "old notes", 0600);
        fs::create_directories(folder + "help");
    }

    InstallItem item(const std::string& mapped, const std::string& content)
    {
        const std::string stored = downloads + StoredName(mapped);
        writeBytes(stored, content);
        release::Sha256 digest;
        digest.update(content.data(), content.size());
        return {stored, mapped, digest.hexDigest()};
    }
};

TEST_F(UpdateInstallerTest, ReplacedFilesKeepTheirBitsAndNewProgramsCanRun)
{
    std::vector<InstallItem> items = {item("Brimfall", "new game"), item("libtolvex.so", "new library"),
                                      item("notes.txt", "new notes"), item("Nerovast", "new helper"),
                                      item("Sounds/Big Bang.wav", "new sound")};
    UpdateInstaller(folder).Install(items);
    EXPECT_EQ(readBytes(folder + "Brimfall"), "new game");
    EXPECT_EQ(modeOf(folder + "Brimfall"), 0755u);
    EXPECT_EQ(modeOf(folder + "libtolvex.so"), 0750u);
    EXPECT_EQ(modeOf(folder + "notes.txt"), 0600u);
    EXPECT_EQ(modeOf(folder + "Nerovast"), 0755u);
    EXPECT_EQ(modeOf(folder + "Sounds/Big Bang.wav"), 0644u);
    EXPECT_EQ(readBytes(folder + "Sounds/Big Bang.wav"), "new sound");
    // Nothing of the work is left behind.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    EXPECT_EQ(names, (std::set<std::string>{"Brimfall", "help", "libtolvex.so", "notes.txt", "Nerovast", "Sounds",
                                            "Sounds/Big Bang.wav"}));
}

TEST_F(UpdateInstallerTest, AnOpenFileIsReplacedAndTheOpenOneStaysReadable)
{
    std::ifstream running(folder + "Brimfall", std::ios::binary);
    UpdateInstaller(folder).Install({item("Brimfall", "new game")});
    std::string old((std::istreambuf_iterator<char>(running)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "old game");
    EXPECT_EQ(readBytes(folder + "Brimfall"), "new game");
}

TEST_F(UpdateInstallerTest, AnyFailedStepPutsEveryOldFileBack)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<InstallItem>&)> spoil;
        std::function<void(size_t)> beforeRename;
        std::string error;
    } cases[] = {
        {"ThirdRenameFails", nullptr,
         [this](size_t i) {
             if (i == 2) { // the target turns into a folder that a file cannot replace
                 fs::remove(folder + "notes.txt");
                 fs::create_directories(folder + "notes.txt/inside");
             }
         },
         "'notes.txt' is a folder. Nothing was changed."},
        {"ChangedAfterItsCheck", [](std::vector<InstallItem>& items) { writeBytes(items[2].stored, "evil notes"); },
         nullptr, "'notes.txt' changed after it was checked. Nothing was changed."},
        {"DownloadGone", [](std::vector<InstallItem>& items) { fs::remove(items[2].stored); }, nullptr,
         "Cannot read the download of 'notes.txt': No such file or directory Nothing was changed."},
        {"SecondLevelFolderMissing",
         [this](std::vector<InstallItem>& items) { items.push_back(item("Data/Levels/one.dat", "level")); }, nullptr,
         "The folder 'Data/Levels' does not exist. Nothing was changed."},
        {"TwoItemsOneTarget", [this](std::vector<InstallItem>& items) { items.push_back(item("notes.txt", "again")); },
         nullptr, "The update's file names cannot be installed safely. Nothing was changed."},
        {"TargetIsAFolder",
         [this](std::vector<InstallItem>& items) { items.push_back(item("help", "x")); },
         nullptr, "'help' is a folder. Nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder + "notes.txt");
        writeFile(folder + "notes.txt", "old notes", 0600);
        const auto before = snapshot(folder);
        std::vector<InstallItem> items = {item("Brimfall", "new game"), item("Sounds/Big Bang.wav", "new sound"),
                                          item("notes.txt", "new notes"), item("libtolvex.so", "new library")};
        if (c.spoil)
            c.spoil(items);
        UpdateInstaller installer(folder);
        installer.BeforeRename = c.beforeRename;
        try {
            installer.Install(items);
            ADD_FAILURE() << "installed";
        } catch (const InstallError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        if (std::string(c.name) == "ThirdRenameFails") {
            fs::remove_all(folder + "notes.txt");
            writeFile(folder + "notes.txt", "old notes", 0600);
        }
        EXPECT_EQ(snapshot(folder), before);
    }
}

// The start that settles an installation cut short follows no link inside
// the program folder, so an installation through one could not be undone:
// it is refused before anything is made.
TEST_F(UpdateInstallerTest, NothingIsInstalledThroughALink)
{
    const std::string elsewhere = support::tempFolder() + "elsewhere/";
    writeFile(elsewhere + "a.mp3", "a track of its own", 0644);
    fs::create_directory_symlink("../elsewhere", folder + "Music");
    const auto before = snapshot(folder);
    try {
        UpdateInstaller(folder).Install({item("Brimfall", "new game"), item("Music/a.mp3", "new track")});
        ADD_FAILURE() << "installed";
    } catch (const InstallError& e) {
        EXPECT_EQ(std::string(e.what()), "The folder 'Music' is reached through a link. Nothing was changed.");
    }
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(snapshot(elsewhere).size(), 1u);
    EXPECT_EQ(readBytes(elsewhere + "a.mp3"), "a track of its own");
}

// A record left in the program folder: one that is not in order names
// nothing and gives way; a whole one that the start could not settle stops
// the installation, so that what it knows is not lost.
TEST_F(UpdateInstallerTest, AnEarlierRecordIsReplacedOnlyWhenItIsNotInOrder)
{
    const std::string journal = folder + kInstallJournalName;
    const struct Case {
        const char* name;
        std::string record;
        std::string error; // empty: installed
    } cases[] = {
        {"Garbage", "\x01\x02 not a record", ""},
        {"CutShortBeforeItsCount", "Brimfall installation 1\nfile notes.txt\t.brimfall-update-x-0\t.brim", ""},
        {"Huge", std::string(kMaxJournalBytes + 1, '#'), ""},
        {"Unsettled",
         "Brimfall installation 1\nfile notes.txt\t.brimfall-update-x-0\t.brimfall-backup-x-0\nstaged 1\n",
         "An earlier installation was cut short and is not yet finished or undone. Nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder + "Brimfall", "old game", 0755);
        writeBytes(journal, c.record);
        const auto before = snapshot(folder);
        try {
            UpdateInstaller(folder).Install({item("Brimfall", "new game")});
            EXPECT_TRUE(c.error.empty());
            EXPECT_EQ(readBytes(folder + "Brimfall"), "new game");
            EXPECT_FALSE(fs::exists(journal));
        } catch (const InstallError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
            EXPECT_EQ(snapshot(folder), before);
        }
    }
}

} // namespace
} // namespace updater_test
