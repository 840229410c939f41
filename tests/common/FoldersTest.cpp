/*
 * Tests where the program folder and the user data folder lie: XDG_DATA_HOME is redirected per
 * test, making the folder reuses or creates it, and naming the path alone creates nothing.
 */
#include "common/files/Folders.h"
#include "platform/core/Errors.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the data location somewhere else for one test.
class DataHome {
public:
    // Puts back the value saved here on destruction; nested instances restore in reverse order.
    explicit DataHome(const QString& path) : saved_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", path.toLocal8Bit()); }
    ~DataHome() { qputenv("XDG_DATA_HOME", saved_); }

private:
    QByteArray saved_;
};

TEST(Folders, ExecutableFolderIsTheRunningProgramsFolder)
{
    EXPECT_EQ(ExecutableFolder(), QCoreApplication::applicationDirPath().toStdString() + "/");
}

TEST(Folders, UserDataFolderIsCreatedUnderTheDataLocation)
{
    QTemporaryDir dir;
    DataHome home(dir.path() + "/data");
    // The data location with "Brimfall/" appended, slash included.
    const std::string expected = dir.path().toStdString() + "/data/Brimfall/";

    EXPECT_EQ(MakeUserDataFolder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    writeBytes(expected + "Settings.dat", "kept");
    // Calling again neither fails on the existing folder nor empties it.
    EXPECT_EQ(MakeUserDataFolder(), expected); // an existing folder is kept as it is
    EXPECT_EQ(readBytes(expected + "Settings.dat"), "kept");
}

TEST(Folders, UserDataFolderThatCannotBeCreatedRaisesIoError)
{
    QTemporaryDir dir;
    DataHome home(dir.path());
    // A file named Brimfall takes the folder's place, so creating the folder fails and
    // MakeUserDataFolder throws platform::IoError.
    writeBytes(dir.path().toStdString() + "/Brimfall", "a file where the folder belongs");
    EXPECT_THROW(MakeUserDataFolder(), platform::IoError);
}

TEST(Folders, UserDataFolderIsNamedWithoutBeingMadeEvenWhereItCannotBe)
{
    QTemporaryDir dir;
    const std::string blocker = dir.path().toStdString() + "/a-file";
    writeBytes(blocker, "a file where a folder belongs");
    DataHome home(QString::fromStdString(blocker + "/data"));
    // Only the path is built: it works even below a regular file, where no folder could exist.
    EXPECT_EQ(UserDataFolderPath(), blocker + "/data/Brimfall/");

    DataHome elsewhere(dir.path() + "/data");
    EXPECT_EQ(UserDataFolderPath(), dir.path().toStdString() + "/data/Brimfall/");
    // Naming the path made nothing, not even the data location itself.
    EXPECT_FALSE(PathExists(dir.path().toStdString() + "/data"));
}

} // namespace
