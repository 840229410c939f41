/*
 * Tests the settings file. FlagOn and FlagText map flags to and from the texts "1" and "0", and
 * WriteSettings stores eight records at SettingsPath(folder). ReadSettings reads the records back,
 * throwing platform::IoError unless the file holds every record up to the one named in its second
 * argument. EnsureDefaultSettings rewrites the file with defaults when it is missing or too short,
 * and otherwise leaves its bytes untouched.
 */
#include "common/files/RecordFile.h"
#include "common/files/SettingsFile.h"
#include "platform/core/Errors.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        path = SettingsPath(folder);
    }

    // The records are "r1" to "rN", and none of them is "1", so every flag reads as off and the
    // count alone decides whether a read succeeds.
    void writeRecords(int count)
    {
        std::vector<std::string> records;
        for (int i = 1; i <= count; ++i)
            records.push_back("r" + std::to_string(i));
        WriteRecords(path, records);
    }

    QTemporaryDir dir;
    std::string folder;
    std::string path;
};

TEST(SettingsFlag, OnOnlyForExactlyOne)
{
    EXPECT_TRUE(FlagOn("1"));
    // Only the exact one-character text "1" is on, while blanks, leading zeros, true-looking words
    // and the byte 1 are all off.
    for (const std::string text : {"0", "", "1 ", " 1", "11", "01", "true", "\x01"})
        EXPECT_FALSE(FlagOn(text)) << "'" << text << "'";
    EXPECT_EQ(FlagText(true), "1");
    EXPECT_EQ(FlagText(false), "0");
}

TEST_F(SettingsFile, FlagReadsTheTextNotTheBytesBehindIt)
{
    // The filler after each text differs from the default, and the second record's text ends in a
    // blank, so a reader that looked past the text would see different flags.
    writeBytes(path, record("1", 'X') + record("1 ") + record("0", '1'));
    SettingsReading settings = ReadSettings(folder, SettingsRecord::PlayLinekillSounds);
    EXPECT_TRUE(settings.On(SettingsRecord::PlayMusic));
    EXPECT_FALSE(settings.On(SettingsRecord::PlaySounds));
    EXPECT_FALSE(settings.On(SettingsRecord::PlayLinekillSounds));
}

TEST_F(SettingsFile, WriterStoresEightRecordsReaderGetsThemBack)
{
    WriteSettings(folder, {"1", "0", "0", "1", "0", "1", "1", "Deutsch"});
    EXPECT_EQ(ReadRecords(path).size(), 8u);

    SettingsReading settings = ReadSettings(folder, SettingsRecord::Language);
    EXPECT_TRUE(settings.On(SettingsRecord::PlayMusic));
    EXPECT_FALSE(settings.On(SettingsRecord::PlaySounds));
    EXPECT_TRUE(settings.On(SettingsRecord::AutoUpload));
    EXPECT_TRUE(settings.On(SettingsRecord::AllowField));
    EXPECT_EQ(settings.Text(SettingsRecord::Language), "Deutsch");
}

TEST_F(SettingsFile, NineRecordsReadLikeEight)
{
    WriteRecords(path, {"1", "1", "1", "1", "1", "1", "1", "English", "extra"});
    EXPECT_EQ(ReadSettings(folder, SettingsRecord::Language).Text(SettingsRecord::Language), "English");
}

TEST_F(SettingsFile, LongLanguageNameIsStoredAsItsFirst255Characters)
{
    const std::string name(300, 'L');
    WriteSettings(folder, {"1", "1", "1", "0", "1", "0", "0", name});
    EXPECT_EQ(ReadSettings(folder, SettingsRecord::Language).Text(SettingsRecord::Language), name.substr(0, 255));
}

TEST_F(SettingsFile, EmptyLanguageRecordGivesTheEmptyLanguage)
{
    WriteSettings(folder, {"1", "1", "1", "0", "1", "0", "0", ""});
    EXPECT_EQ(ReadSettings(folder, SettingsRecord::Language).Text(SettingsRecord::Language), "");
}

TEST_F(SettingsFile, MissingFileOrTooFewRecordsRaiseIoError)
{
    EXPECT_THROW(ReadSettings(folder, SettingsRecord::PlayMusic), platform::IoError);
    writeRecords(4);
    // Four records are enough for AutoUpload but not for Chat, so the count needed depends on the
    // record asked for.
    EXPECT_NO_THROW(ReadSettings(folder, SettingsRecord::AutoUpload));
    EXPECT_THROW(ReadSettings(folder, SettingsRecord::Chat), platform::IoError);
}

TEST_F(SettingsFile, DefaultsReplaceOnlyMissingOrTooShortFiles)
{
    const std::string defaults = record("1") + record("1") + record("1") + record("0") + record("1")
        + record("0") + record("0") + record("English");

    EnsureDefaultSettings(folder);
    EXPECT_EQ(readBytes(path), defaults) << "missing file";

    // With up to four records the file counts as too short and is replaced; from five records on,
    // its bytes are kept, extras included.
    for (int count : {0, 1, 4}) {
        writeRecords(count);
        EnsureDefaultSettings(folder);
        EXPECT_EQ(readBytes(path), defaults) << count << " records";
    }
    for (int count : {5, 7, 8, 9}) {
        writeRecords(count);
        const std::string before = readBytes(path);
        EnsureDefaultSettings(folder);
        EXPECT_EQ(readBytes(path), before) << count << " records";
    }
}

} // namespace
