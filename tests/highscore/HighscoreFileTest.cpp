/*
 * Tests reading, writing, creating and resetting high-score record files. The fixture registers
 * the game's current table key and points the session at a fresh temporary folder with the English
 * language, so each test works on its own files. The expected records come from the
 * HighscoreFixtures helpers: a key record followed by a scrambled name record and points record
 * for each entry. The tests cover the exact bytes of default files, reading files written under
 * other registered keys, and which error type each kind of damage raises.
 */
#include "highscore/HighscoreFile.h"

#include "common/game/Session.h"
#include "platform/core/Errors.h"
#include "tests/highscore/HighscoreFixtures.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

namespace {

struct HighscoreFile : ::testing::Test {
    std::string folder = support::tempFolder();
    int32_t key = config().TableKey;

    // Registering the key lets files written under it be read back.
    HighscoreFile()
    {
        RegisterTableKey(key);
        session() = {std::string(BRIMFALL_DIST_DIR) + "/", folder, "English"};
    }
};

TEST_F(HighscoreFile, DefaultFilesHaveTheirExactBytesAndAreWrittenOnlyOnce)
{
    const struct {
        std::string path;
        int entries;
        size_t size;
    } cases[] = {
        {ATypPath(folder), kATypEntries, 5376},
        {BTypPath(folder), kBTypEntries, 25856},
    };
    // Each record is 256 bytes: an A-type file is 1 key record plus 2 × 10 entry records, 21 × 256
    // = 5376, and a B-type file is 101 × 256 = 25856.
    for (const auto& c : cases) {
        ASSERT_TRUE(CreateDefaultHighscoreFile(c.path, c.entries, DefaultEntryName()));
        std::string expected = record(md5(std::to_string(key)));
        for (int n = 1; n <= c.entries; ++n)
            expected += record(Kodieren("<nobody>", key)) + record(Kodieren("0", key));
        const std::string bytes = readBytes(c.path);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes, expected) << c.path;

        // A second call finds the file already there, returns false, and leaves every byte as it
        // was, even with another default name.
        EXPECT_FALSE(CreateDefaultHighscoreFile(c.path, c.entries, "<other>"));
        EXPECT_EQ(readBytes(c.path), bytes);
    }
}

TEST_F(HighscoreFile, DefaultNameIsStoredInTheLanguageCurrentWhenWritten)
{
    session().Language = "Deutsch";
    // The default name is taken while Deutsch is current, so "<niemand>" is stored and stays after
    // English is restored; at(9) is the last row.
    CreateDefaultHighscoreFile(ATypPath(folder), kATypEntries, DefaultEntryName());
    session().Language = "English";
    EXPECT_EQ(ReadHighscoreFile(ATypPath(folder), kATypEntries).at(9), (HighscoreEntry{"<niemand>", 0}));
}

TEST_F(HighscoreFile, FileUnderAnotherKeyIsReadWithTheKeyItsRecordZeroNames)
{
    const int32_t olderKey = -190277;
    // The older key is registered like the game's own. The reader picks the key that record 0
    // names, not the current one.
    RegisterTableKey(olderKey);
    const auto entries = numberedEntries(kATypEntries);
    WriteRecords(ATypPath(folder), highscoreRecords(olderKey, entries));
    EXPECT_EQ(ReadHighscoreFile(ATypPath(folder), kATypEntries), entries);

    // Written back, it carries the game's own key.
    WriteHighscoreFile(ATypPath(folder), entries);
    EXPECT_EQ(ReadRecords(ATypPath(folder)), highscoreRecords(key, entries));
}

TEST_F(HighscoreFile, AFileUnderAnEarlierKeyReadsOnceBrimfallIniListsThatKey)
{
    const int32_t earlierKey = -190311; // no other test knows it
    const auto entries = numberedEntries(kATypEntries);
    // This key is neither registered nor listed in the ini, so the first read fails with
    // ConvertError.
    WriteRecords(ATypPath(folder), highscoreRecords(earlierKey, entries));
    const std::string program = folder + "program/";
    std::filesystem::create_directories(program);
    LoadConfig(program);
    EXPECT_THROW(ReadHighscoreFile(ATypPath(folder), kATypEntries), platform::ConvertError);

    // The listed keys are parsed from a comma-separated value with spaces; 17 is a further listed
    // key that matches nothing here.
    writeBytes(program + "Brimfall.ini", "[General]\nPreviousTableKeys=17, -190311\n");
    LoadConfig(program);
    EXPECT_EQ(config().TableKey, key) << "the game still writes with its own key";
    EXPECT_EQ(ReadHighscoreFile(ATypPath(folder), kATypEntries), entries);
    // Loads from a folder without a Brimfall.ini, so later tests do not see the earlier key.
    LoadConfig(folder); // the built-in values again
}

TEST_F(HighscoreFile, DamagedFilesRaiseTheErrorOfTheirFault)
{
    const std::string path = ATypPath(folder);
    auto good = highscoreRecords(key, numberedEntries(kATypEntries));
    auto pointsNotANumber = good;
    // Record 8 is row 4's points: record 0 is the key, then a name and a points record for each
    // row.
    pointsNotANumber[8] = Kodieren("12x", key);
    auto unknownKey = good;
    unknownKey[0] = md5("1234");
    const struct {
        const char* fault;
        std::vector<std::string> records;
        bool convertError;
    } cases[] = {
        {"older file without key record", scrambledEntries(key, numberedEntries(kATypEntries)), true},
        {"key record of an unknown key", unknownKey, true},
        {"points 12x", pointsNotANumber, true},
        {"last record missing", std::vector<std::string>(good.begin(), good.end() - 1), false},
        {"empty file", {}, false},
    };
    // Wrong key records and unparsable points raise ConvertError; a file short of records, an
    // empty file or a missing file raises IoError.
    for (const auto& c : cases) {
        WriteRecords(path, c.records);
        if (c.convertError)
            EXPECT_THROW(ReadHighscoreFile(path, kATypEntries), platform::ConvertError) << c.fault;
        else
            EXPECT_THROW(ReadHighscoreFile(path, kATypEntries), platform::IoError) << c.fault;
    }
    std::filesystem::remove(path);
    EXPECT_THROW(ReadHighscoreFile(path, kATypEntries), platform::IoError) << "missing file";
}

TEST_F(HighscoreFile, ResetDeletesWithoutReadingAndWritesTheDefault)
{
    const std::string path = BTypPath(folder);
    // The reset never reads the file, so content that is not a record file causes no error.
    writeBytes(path, "not a record file");
    ResetHighscoreFile(path, kBTypEntries, "<nobody>");
    EXPECT_EQ(ReadHighscoreFile(path, kBTypEntries),
              std::vector<HighscoreEntry>(kBTypEntries, HighscoreEntry{"<nobody>", 0}));

    // Something that cannot be deleted is reported, not passed off as a reset.
    std::filesystem::remove(path);
    // A non-empty directory at the path cannot be removed, so the reset throws instead of writing
    // the default.
    std::filesystem::create_directories(path + "/inside");
    EXPECT_THROW(ResetHighscoreFile(path, kBTypEntries, "<nobody>"), platform::IoError);
}

} // namespace
