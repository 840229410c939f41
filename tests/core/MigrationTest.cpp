/*
 * Tests the start-up migration of old user data and the clean-up of the program's update folder.
 * The fixture gives each test a user-data folder and a program folder and registers the table key.
 * The migration tests write old-format settings and highscore files, run MigrateOldData, and then
 * compare either the records or the raw bytes. A non-zero filler byte tells an untouched file from
 * a rewritten one. The clean-up tests build an Update folder, links or a cut-short installation
 * journal, run CleanUpdateFolder, and compare the whole folder tree.
 */
#include "core/Migration.h"

#include "common/install/InstallRecovery.h"
#include "common/names/ProgramNames.h"
#include "common/files/SettingsFile.h"
#include "platform/core/Errors.h"
#include "tests/highscore/HighscoreFixtures.h"
#include "tests/support/Support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Records with a non-zero filler: a file rewritten by the migration gets
// zeros there, so equal bytes show the file was not touched.
std::string untouchedRecords(const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& text : texts)
        bytes += record(text, 'X');
    return bytes;
}

// Every file under folder with its bytes ("sub/" for a folder).
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> found;
    // Keys are paths relative to folder, so trees under different roots compare equal. Folders map
    // to an empty string, so a folder that is left behind or removed still shows up in the
    // comparison.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        found[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : readBytes(entry.path());
    }
    return found;
}

// Each test starts with both folders created and the table key registered before any highscore
// file is written or read under it.
struct Migration : ::testing::Test {
    std::string userData = support::tempFolder() + "user/";
    std::string program = support::tempFolder() + "program/";
    int32_t key = config().TableKey;

    Migration()
    {
        fs::create_directories(userData);
        fs::create_directories(program);
        RegisterTableKey(key);
    }
};

// A 5-record file gains three records: Deutsch moves from index 4 to index 7. Files of 6 or 7
// records keep their first five and get "0", "0" and the language, so a seventh record such as "x"
// is dropped. Files of 4, 8 or 9 records are left as they were.
TEST_F(Migration, SettingsAreWidenedByTheirRecordCount)
{
    using Records = std::vector<std::string>;
    const struct {
        Records old;
        Records migrated; // empty: the file stays as it was
    } cases[] = {
        {{"1", "0", "1", "0"}, {}}, // not settings: the start writes the default
        {{"1", "0", "1", "0", "Deutsch"}, {"1", "0", "0", "1", "0", "0", "0", "Deutsch"}},
        {{"0", "1", "0", "1", "English"}, {"0", "1", "1", "0", "1", "0", "0", "English"}},
        {{"0", "1", "0", "1", "1", "Deutsch"}, {"0", "1", "0", "1", "1", "0", "0", "Deutsch"}},
        {{"1", "1", "1", "0", "1", "English", "x"}, {"1", "1", "1", "0", "1", "0", "0", "English"}},
        {{"1", "1", "1", "0", "1", "1", "1", "Deutsch"}, {}},
        {{"1", "1", "1", "0", "1", "1", "1", "Deutsch", "extra"}, {}},
    };
    // Every case rewrites the same path, so no earlier case can leak into a later one.
    const std::string path = SettingsPath(userData);
    for (const auto& c : cases) {
        const std::string bytes = untouchedRecords(c.old);
        writeBytes(path, bytes);
        MigrateOldData(userData);
        // An untouched file is compared byte for byte, because a rewrite would replace the 'X'
        // filler with zeros even if the records matched.
        if (c.migrated.empty())
            EXPECT_EQ(readBytes(path), bytes) << c.old.size() << " records";
        else
            EXPECT_EQ(ReadRecords(path), c.migrated) << c.old.size() << " records";
    }
}

// Only a file of exactly two records per entry is converted, gaining one key record; any other
// size is left byte for byte.
TEST_F(Migration, OnlyOldSizedHighscoreFilesGainTheKeyRecord)
{
    const struct {
        const char* file;
        int entries;
        int records;
    } cases[] = {
        {"ATyp.dat", 10, 20}, {"ATyp.dat", 10, 21}, {"ATyp.dat", 10, 19}, {"ATyp.dat", 10, 22},
        {"BTyp.dat", 50, 100}, {"BTyp.dat", 50, 101}, {"BTyp.dat", 50, 99}, {"ATyp.dat", 10, 0},
    };
    for (const auto& c : cases) {
        const std::string path = userData + c.file;
        const auto entries = numberedEntries(c.entries);
        std::vector<std::string> records = scrambledEntries(key, entries);
        // Odd counts start from a file that already has its key record (2*entries+1 records).
        // resize then trims it or pads it with "extra". For example, 10 entries with 19 records
        // trims 21 records to 19, and 22 records pads 20 scrambled records with two "extra".
        if (c.records % 2 == 1)
            records = highscoreRecords(key, entries);
        records.resize(size_t(c.records), "extra");
        const std::string bytes = untouchedRecords(records);
        writeBytes(path, bytes);

        MigrateOldData(userData);
        const std::string label = std::string(c.file) + " of " + std::to_string(c.records) + " records";
        // A converted file must equal the present format and read back as the same entries.
        if (c.records == 2 * c.entries) {
            EXPECT_EQ(ReadRecords(path), highscoreRecords(key, entries)) << label;
            EXPECT_EQ(ReadHighscoreFile(path, c.entries), entries) << label;
        } else {
            EXPECT_EQ(readBytes(path), bytes) << label;
        }
        // Removed so the next case, which may reuse the name, starts from nothing.
        fs::remove(path);
    }
}

TEST_F(Migration, BarsInNamesBecomeDashesUnderTheFilesOwnKey)
{
    // An old file without key record, written with TableKey.
    auto oldEntries = numberedEntries(10);
    oldEntries[0].Name = "An|na";
    oldEntries[4].Name = "|Bo|b";
    // ATyp.dat is written in the old format under TableKey: 20 records with no key record.
    WriteRecords(userData + "ATyp.dat", scrambledEntries(key, oldEntries));

    // A present file written under another key.
    const int32_t otherKey = 77031;
    // Registered so a file under this second key can be written and, after migration, read.
    RegisterTableKey(otherKey);
    auto newEntries = numberedEntries(50);
    newEntries[13].Name = "Zo|e";
    const auto newRecords = highscoreRecords(otherKey, newEntries);
    WriteRecords(userData + "BTyp.dat", newRecords);

    MigrateOldData(userData);

    auto expectedOld = oldEntries;
    expectedOld[0].Name = "An-na";
    expectedOld[4].Name = "-Bo-b";
    EXPECT_EQ(ReadRecords(userData + "ATyp.dat"), highscoreRecords(key, expectedOld));

    auto expectedNew = newEntries;
    expectedNew[13].Name = "Zo-e";
    const auto migrated = ReadRecords(userData + "BTyp.dat");
    EXPECT_EQ(migrated, highscoreRecords(otherKey, expectedNew));
    // The first record is unchanged, so the file keeps its own key instead of being rewritten
    // under TableKey.
    EXPECT_EQ(migrated[0], newRecords[0]);
}

TEST_F(Migration, SecondStartChangesNothing)
{
    auto entries = numberedEntries(10);
    entries[2].Name = "Old|Name";
    WriteRecords(userData + "ATyp.dat", scrambledEntries(key, entries));
    WriteRecords(userData + "BTyp.dat", scrambledEntries(key, numberedEntries(50)));
    WriteRecords(SettingsPath(userData), {"1", "1", "0", "1", "English"});

    MigrateOldData(userData);
    // Counts after the first run: 20 records plus a key record makes 21, 100 plus one makes 101,
    // and the 5-record settings file becomes 8.
    const auto afterFirst = contents(userData);
    EXPECT_EQ(ReadRecords(userData + "ATyp.dat").size(), 21u);
    EXPECT_EQ(ReadRecords(userData + "BTyp.dat").size(), 101u);
    EXPECT_EQ(ReadRecords(SettingsPath(userData)).size(), 8u);

    MigrateOldData(userData);
    // The whole tree, bytes included, must be identical after a second run.
    EXPECT_EQ(contents(userData), afterFirst);
}

TEST_F(Migration, OldRegistryKeysGoAndThePresentOneStays)
{
    auto& registry = support::registry();
    registry.writeString("Software/Ostrivel Stomra", "LoginName", "old");
    // This key has a sub-key, and the whole key must still go.
    registry.writeString("Software/Morvino Stomra/Deeper", "Value", "1");
    registry.writeString("Software/Morvino Brimfall", "LoginName", "Anna");

    MigrateOldData(userData);
    EXPECT_FALSE(registry.keyExists("Software/Ostrivel Stomra"));
    EXPECT_FALSE(registry.keyExists("Software/Morvino Stomra"));
    EXPECT_EQ(registry.readString("Software/Morvino Brimfall", "LoginName"), "Anna");
}

TEST_F(Migration, UnreadableFileStopsItWithAnIoError)
{
    // A folder in place of ATyp.dat makes reading it fail.
    fs::create_directories(userData + "ATyp.dat");
    WriteRecords(SettingsPath(userData), {"1", "1", "0", "1", "English"});
    EXPECT_THROW(MigrateOldData(userData), platform::IoError);
    // The settings keep their 5 records, so the failure stops the run before the settings are
    // converted.
    EXPECT_EQ(ReadRecords(SettingsPath(userData)).size(), 5u);
}

// A file that is only a link to nothing is no file to convert; the others still are.
TEST_F(Migration, ADanglingLinkIsNoFile)
{
    for (const char* dangling : {"ATyp.dat", "BTyp.dat", "Settings.dat"}) {
        SCOPED_TRACE(dangling);
        // The folder is rebuilt on every pass, so only this pass's file is a link.
        fs::remove_all(userData);
        fs::create_directories(userData);
        WriteRecords(userData + "ATyp.dat", scrambledEntries(key, numberedEntries(10)));
        WriteRecords(userData + "BTyp.dat", scrambledEntries(key, numberedEntries(50)));
        WriteRecords(SettingsPath(userData), {"1", "1", "0", "1", "English"});
        fs::remove(userData + dangling);
        // The target lies in a folder that is never created, so the link dangles.
        fs::create_symlink(support::tempFolder() + "nowhere/" + dangling, userData + dangling);

        EXPECT_NO_THROW(MigrateOldData(userData));
        EXPECT_TRUE(fs::is_symlink(userData + dangling)) << "left as it is";
        const std::map<std::string, size_t> converted = {
            {"ATyp.dat", 21}, {"BTyp.dat", 101}, {"Settings.dat", 8}};
        for (const auto& [file, records] : converted) {
            if (file != dangling) {
                EXPECT_EQ(ReadRecords(userData + file).size(), records) << file;
            }
        }
    }
}

// The Update folder's files go, hidden and read-only ones included, and so does the installer
// beside the game. Sub-folders and their contents stay, which keeps Update itself; without them
// the folder is removed.
TEST_F(Migration, CleanUpEmptiesTheUpdateFolderAndKeepsSubFolders)
{
    const struct {
        bool withSubFolder;
        std::map<std::string, std::string> left;
    } cases[] = {
        {false, {{"Brimfall", "game"}}},
        {true, {{"Brimfall", "game"}, {"Update/", ""}, {"Update/sub/", ""}, {"Update/sub/keep.txt", "kept"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(program);
        writeBytes(program + "Brimfall", "game");
        writeBytes(program + kNerovastProgram, "installer");
        writeBytes(program + "Update/Brimfall", "new game");
        writeBytes(program + "Update/.hidden", "h");
        writeBytes(program + "Update/readonly.txt", "r");
        // Owner-read only, so removal cannot depend on the file being writable.
        fs::permissions(program + "Update/readonly.txt", fs::perms::owner_read);
        if (c.withSubFolder)
            writeBytes(program + "Update/sub/keep.txt", "kept");

        CleanUpdateFolder(program);
        EXPECT_EQ(contents(program), c.left) << "with sub-folder: " << c.withSubFolder;
    }
}

// A link named "Update" is not the update folder: neither it nor what it
// points to is touched. Links inside the folder go, their targets stay.
TEST_F(Migration, CleanUpFollowsNoLink)
{
    const std::string elsewhere = support::tempFolder() + "elsewhere/";
    writeBytes(elsewhere + "precious.txt", "keep me");
    writeBytes(elsewhere + "sub/deeper.txt", "me too");
    const auto before = contents(elsewhere);

    // Update is itself a link to a folder elsewhere.
    fs::create_symlink(elsewhere, program + "Update");
    CleanUpdateFolder(program);
    EXPECT_EQ(contents(elsewhere), before);
    EXPECT_TRUE(fs::is_symlink(program + "Update"));

    fs::remove(program + "Update");
    fs::create_directories(program + "Update");
    fs::create_symlink(elsewhere + "precious.txt", program + "Update/link.txt");
    fs::create_symlink(elsewhere, program + "Update/folder-link");
    // The installer name is also a link to a folder.
    fs::create_symlink(elsewhere, program + kNerovastProgram);
    CleanUpdateFolder(program);
    EXPECT_EQ(contents(elsewhere), before);
    // Once its two links are gone the folder is empty and is removed, while both link targets stay
    // as they were.
    EXPECT_FALSE(fs::exists(fs::symlink_status(program + "Update")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(program + kNerovastProgram)));
}

// An update whose installation was cut short after its first rename: the
// game is the new one, the notes still the old.
struct CutShortInstallation : Migration {
    // Each old file gets a hard-linked backup (t-0 for Brimfall, t-1 for the notes) and a staged
    // update. Only the Brimfall update has been renamed into place, so Brimfall is new while its
    // backup still holds the old bytes.
    void SetUp() override
    {
        for (const char* name : {"Brimfall", "notes.txt"}) {
            writeBytes(program + name, std::string("old ") + name);
            fs::create_hard_link(program + name, program + ".brimfall-backup-t-" + (name[0] == 'B' ? "0" : "1"));
        }
        writeBytes(program + ".brimfall-update-t-0", "new Brimfall");
        writeBytes(program + ".brimfall-update-t-1", "new notes.txt");
        fs::rename(program + ".brimfall-update-t-0", program + "Brimfall");
        writeBytes(program + "Update/Brimfall", "the download");
        // The journal's placing line carries identity values of the Brimfall now in place and of
        // the still-staged notes update.
        writeBytes(program + kInstallJournalName,
                   "Brimfall installation 1\n"
                   "file Brimfall\t.brimfall-update-t-0\t.brimfall-backup-t-0\n"
                   "file notes.txt\t.brimfall-update-t-1\t.brimfall-backup-t-1\n"
                   "staged 2\n"
                   "placing " + identity(program + "Brimfall") + " " + identity(program + ".brimfall-update-t-1") + "\n");
    }

    // The result of stat is not checked; on failure the zeroed struct gives "0:0".
    static std::string identity(const std::string& path)
    {
        struct stat info {};
        stat(path.c_str(), &info);
        return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
};

TEST_F(CutShortInstallation, TheGamesStartPutsTheOldFilesBackWithoutAWord)
{
    CleanUpdateFolder(program);
    // Journal, backups, staged files and the Update folder are all gone, and both files hold their
    // old contents.
    EXPECT_EQ(contents(program),
              (std::map<std::string, std::string>{{"Brimfall", "old Brimfall"}, {"notes.txt", "old notes.txt"}}));
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(CutShortInstallation, ARunningInstallationIsLeftAlone)
{
    std::unique_ptr<JournalLock> running;
    // While this lock is held, only the Update folder's contents are removed; the journal, backups
    // and staged files stay.
    ASSERT_EQ(JournalLock::ForInstall(program, running), JournalLock::Result::Locked);
    auto expected = contents(program);
    expected.erase("Update/");
    expected.erase("Update/Brimfall");
    CleanUpdateFolder(program);
    EXPECT_EQ(contents(program), expected);
    // After the lock is released, the next clean-up completes the recovery.
    running.reset();
    CleanUpdateFolder(program);
    EXPECT_EQ(readBytes(program + "Brimfall"), "old Brimfall");
}

TEST_F(Migration, FreshInstallationHasNothingToDo)
{
    writeBytes(program + "Brimfall", "game");
    CleanUpdateFolder(program);
    MigrateOldData(userData);
    EXPECT_EQ(contents(program), (std::map<std::string, std::string>{{"Brimfall", "game"}}));
    // The user-data folder stays empty, so no default settings file is written and no dialog is
    // shown.
    EXPECT_TRUE(contents(userData).empty());
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

} // namespace
