/*
 * Tests the record file functions against byte images built with the test helpers. WriteRecords
 * turns a list of strings into a file, ReadRecords returns every whole record, and
 * ReadFirstRecords returns a given number of leading records or throws platform::IoError. Each
 * test gets a fresh temporary folder from the fixture. The write tests check that a failed write
 * throws and leaves whatever stood at the path unchanged.
 */
#include "common/files/RecordFile.h"
#include "platform/core/Errors.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

class RecordFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path().toStdString() + "/Records.dat";
    }

    QTemporaryDir dir;
    std::string path;
};

TEST_F(RecordFile, WritesLengthByteTextAndZeros)
{
    const std::string longText(300, 'x');
    WriteRecords(path, {"", "1", "Anna\xA7", longText});

    // Text longer than 255 characters is expected to be cut to its first 255, both in the bytes
    // written and in what is read back, and the empty string still yields a record.
    const std::string expected = record("") + record("1") + record("Anna\xA7") + record(longText.substr(0, 255));
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(ReadRecords(path), (std::vector<std::string>{"", "1", "Anna\xA7", longText.substr(0, 255)}));
}

TEST_F(RecordFile, EmptyListWritesAnEmptyFile)
{
    WriteRecords(path, {});
    EXPECT_EQ(readBytes(path), "");
    EXPECT_TRUE(ReadRecords(path).empty());
}

TEST_F(RecordFile, ReaderIgnoresFillerBytesAndAPartialTail)
{
    // The 100 trailing bytes do not make a whole record, so the reader stops after "two" without
    // an error.
    writeBytes(path, record("one", '\xFF') + record("two", 'z') + std::string(100, 'q'));
    EXPECT_EQ(ReadRecords(path), (std::vector<std::string>{"one", "two"}));
}

TEST_F(RecordFile, MissingFileRaisesIoError)
{
    EXPECT_THROW(ReadRecords(path), platform::IoError);
    EXPECT_THROW(ReadFirstRecords(path, 1), platform::IoError);
}

TEST_F(RecordFile, ReaderNeedingMoreRecordsThanTheFileHoldsRaisesIoError)
{
    WriteRecords(path, {"a", "b", "c"});
    // Asking for exactly as many records as the file holds succeeds, while one more throws with a
    // message naming both counts.
    EXPECT_EQ(ReadFirstRecords(path, 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadFirstRecords(path, 3), (std::vector<std::string>{"a", "b", "c"}));
    try {
        ReadFirstRecords(path, 4);
        FAIL() << "no error";
    } catch (const platform::IoError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("holds 3 records where 4 are needed"));
    }
}

TEST_F(RecordFile, WritingOverAFolderFailsAndLeavesIt)
{
    std::filesystem::create_directory(path);
    EXPECT_THROW(WriteRecords(path, {"a"}), platform::IoError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(RecordFile, FailedWriteLeavesTheOldFileByteIdentical)
{
    WriteRecords(path, {"old", "file"});
    const std::string before = readBytes(path);

    // A file-size limit makes the write fail halfway, even for root.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    // Ignoring SIGXFSZ makes an over-limit write return an error instead of ending the test
    // process; the previous handler is kept so it can be restored.
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);

    bool raised = false;
    try {
        WriteRecords(path, std::vector<std::string>(10, "new"));
    } catch (const platform::IoError&) {
        raised = true;
    }
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // later tests writing under the 1000-byte cap.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(raised);
    EXPECT_EQ(readBytes(path), before);
    // No temporary file is left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()), 1);
}

} // namespace
