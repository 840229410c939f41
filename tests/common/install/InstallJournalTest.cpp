// The record of an installation is outside input when a recovery reads it:
// only a whole record whose paths pass the update list's folder rules and
// name the installer's own files beside their targets is acted on. Any other
// leaves the program folder, and everything outside it, as it was.
#include "common/install/InstallRecovery.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/LargeInstallRecord.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Every entry under folder: a file's bytes, a link's target, "<folder>".
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            found[name] = "<folder>";
        else
            found[name] = readBytes(entry.path().string());
    }
    return found;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A program folder with a game, notes, a sound and one installation's staged
// and kept files, beside a file outside it.
struct InstallJournalTest : ::testing::Test {
    const std::string root = support::tempFolder() + "root/";
    const std::string folder = root + "program/";
    const std::string journal = folder + kInstallJournalName;

    // A record that is acted on: the staged game goes, the kept game goes
    // (it is a second name of the game in place).
    const std::string valid = "Brimfall installation 1\n"
                              "file Brimfall\t.brimfall-update-t-0\t.brimfall-backup-t-0\n"
                              "staged 1\n";

    void SetUp() override
    {
        fs::remove_all(root);
        writeBytes(root + "outside.txt", "outside");
        writeBytes(folder + "Brimfall", "the game");
        writeBytes(folder + "notes.txt", "notes");
        writeBytes(folder + "Sounds/a.wav", "a sound");
        writeBytes(folder + ".brimfall-update-t-0", "a staged game");
        fs::create_hard_link(folder + "Brimfall", folder + ".brimfall-backup-t-0");
        writeBytes(root + ".brimfall-update-t-0", "outside, of the installer's form");
    }
};

TEST_F(InstallJournalTest, AWholeRecordIsActedOn)
{
    const struct Case {
        const char* name;
        std::string bytes;
        Recovery outcome;
    } cases[] = {
        {"Valid", valid, Recovery::RolledBack},
        {"PlacingCutShortIsNotWritten", valid + "placing 1:2", Recovery::RolledBack},
        // Created and locked, then cut short: it names nothing, and only it goes.
        {"EmptyBeforeItsFirstWrite", "", Recovery::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        writeBytes(journal, c.bytes);
        std::map<std::string, std::string> expected = contents(folder);
        expected.erase(kInstallJournalName);
        if (c.outcome != Recovery::Nothing) {
            expected.erase(".brimfall-update-t-0");
            expected.erase(".brimfall-backup-t-0");
        }
        EXPECT_EQ(RecoverInstallation(folder).outcome, c.outcome);
        EXPECT_EQ(contents(folder), expected);
        EXPECT_EQ(readBytes(folder + "Brimfall"), "the game");
    }
}

TEST_F(InstallJournalTest, AHostileRecordIsNotActedOn)
{
    const std::string file = "file Brimfall\t.brimfall-update-t-0\t.brimfall-backup-t-0\n";
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"TargetOutside", replaced(valid, "file Brimfall", "file ../outside.txt")},
        {"TargetAbsolute", replaced(valid, "file Brimfall", "file /Brimfall")},
        {"TargetLeavesByItsName", replaced(replaced(replaced(valid, "file Brimfall", "file Sounds/.."), "\t.brimfall-update",
                                                     "\tSounds/.brimfall-update"),
                                            "\t.brimfall-backup", "\tSounds/.brimfall-backup")},
        {"TargetIsTheFolder", replaced(valid, "file Brimfall", "file .")},
        {"TargetEndsInASlash", replaced(valid, "file Brimfall", "file Sounds/")},
        {"TargetNotAnInstalledName", replaced(valid, "file Brimfall", "file Big!Bang.wav")},
        {"TargetWithNul", replaced(valid, "file Brimfall", "file Brim%00fall")},
        {"StagedIsAnyFile", replaced(valid, ".brimfall-update-t-0", "notes.txt")},
        {"KeptIsAnyFile", replaced(valid, ".brimfall-backup-t-0", "notes.txt")},
        {"StagedOutside", replaced(valid, ".brimfall-update-t-0", "../.brimfall-update-t-0")},
        {"StagedInAnotherFolder", replaced(valid, ".brimfall-update-t-0", "Sounds/.brimfall-update-t-0")},
        {"StagedWithTheKeptPrefix", replaced(valid, ".brimfall-update-t-0", ".brimfall-backup-t-1")},
        {"StagedSuffixEmpty", replaced(valid, ".brimfall-update-t-0", ".brimfall-update-")},
        {"StagedSuffixOddCharacter", replaced(valid, ".brimfall-update-t-0", ".brimfall-update-t_0")},
        {"StagedSuffixTooLong", replaced(valid, ".brimfall-update-t-0", ".brimfall-update-" + std::string(65, 'a'))},
        {"StagedAndKeptTheSame", replaced(valid, ".brimfall-backup-t-0", ".brimfall-update-t-0")},
        {"TwoFields", replaced(valid, "\t.brimfall-backup-t-0", "")},
        {"FourFields", replaced(valid, "t-0\n", "t-0\tnotes.txt\n")},
        {"RepeatedTarget",
         replaced(valid, "staged 1", "file Brimfall\t.brimfall-update-t-1\t.brimfall-backup-t-1\nstaged 2")},
        {"RepeatedStagedFile", replaced(valid, file + "staged 1", file + replaced(file, "Brimfall", "notes.txt") + "staged 2")},
        {"NewTargetOutside", replaced(valid, "file Brimfall", "new ../outside.txt")},
        {"NewWithTwoFields", replaced(replaced(valid, "file", "new"), "\t.brimfall-backup-t-0", "")},
        {"FolderOutside", replaced(valid, "file", "folder ..\nfile")},
        {"FolderTwoLevels", replaced(valid, "file", "folder Sounds/deeper\nfile")},
        {"FolderWithoutItsFiles", replaced(valid, "file", "folder Sounds\nfile")},
        {"FolderAfterTheFiles", replaced(valid, "staged", "folder Sounds\nstaged")},
        {"LowerCaseEscape", replaced(valid, "Brimfall\t", "Brimfall%0a\t")},
        {"NeedlessEscape", replaced(valid, "Brimfall\t", "Brimf%41ll\t")},
        {"BrokenEscape", replaced(valid, "Brimfall\t", "Brimfall%4\t")},
        {"RawCarriageReturn", replaced(valid, "staged 1\n", "staged 1\r\n")},
        {"OtherHeader", replaced(valid, "installation 1", "installation 2")},
        {"NoHeader", valid.substr(valid.find('\n') + 1)},
        {"CountTooHigh", replaced(valid, "staged 1", "staged 2")},
        {"CountNotANumber", replaced(valid, "staged 1", "staged one")},
        {"CutBeforeTheCount", valid.substr(0, valid.find("staged"))},
        {"CutInTheFileLine", valid.substr(0, valid.find("backup"))},
        {"CutInTheCount", valid.substr(0, valid.size() - 1)},
        {"PlacingForTwoOfOne", valid + "placing 1:2 3:4\n"},
        {"PlacingNotANumber", valid + "placing 1:x\n"},
        {"PlacingNegative", valid + "placing -1:2\n"},
        {"PlacingTooLarge", valid + "placing 1:99999999999999999999\n"},
        {"PlacingTrailingBlank", valid + "placing 1:2 \n"},
        {"UndoWithoutPlacing", valid + "undo\n"},
        {"LineAfterUndo", valid + "placing 1:2\nundo\nundo\n"},
        {"UnknownLine", valid + "delete Brimfall\n"},
        {"Garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0 garbage\n\xff\xfe\n", 22)},
        {"Huge", valid + std::string(kMaxJournalBytes, '#')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        writeBytes(journal, c.bytes);
        const auto before = contents(root);
        const RecoveryResult result = RecoverInstallation(folder);
        EXPECT_EQ(result.outcome, Recovery::Refused);
        EXPECT_EQ(contents(root), before);
    }
}

TEST_F(InstallJournalTest, ARecordThatIsNoFileIsNotActedOn)
{
    for (bool isLink : {true, false}) {
        SCOPED_TRACE(isLink ? "a link to a valid record" : "a folder");
        fs::remove_all(journal);
        if (isLink) {
            writeBytes(root + "record", valid);
            fs::create_symlink(root + "record", journal);
        } else {
            fs::create_directories(journal);
        }
        const auto before = contents(root);
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::Refused);
        EXPECT_EQ(contents(root), before);
    }
}

std::string identityOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// A folder beside the program folder that the record reaches only through a
// link inside it: the recovery works on nothing that lies outside.
TEST_F(InstallJournalTest, ALinkOnTheWayIsNotFollowed)
{
    const std::string canary = root + "canary/";
    const auto prepare = [&] {
        SetUp();
        writeBytes(canary + ".brimfall-update-a", "a canary");
        writeBytes(canary + ".brimfall-backup-a", "a kept canary");
        writeBytes(canary + "x", "the canary's own");
        fs::create_directory_symlink("../canary", folder + "ext");
        fs::create_directory_symlink(canary, folder + "abs");
        fs::create_directory_symlink("../../canary", folder + "Sounds/deep");
    };
    const auto through = [](const std::string& way) {
        return "file " + way + "/x\t" + way + "/.brimfall-update-a\t" + way + "/.brimfall-backup-a\nstaged 1\n";
    };
    const std::string header = "Brimfall installation 1\n";
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        // Undone: the staged file goes, the kept one is put back at the target.
        {"RelativeLink", header + through("ext")},
        {"AbsoluteLink", header + through("abs")},
        {"LinkOneLevelDown", header + through("Sounds/deep")},
        {"LinkAsACreatedFolder", header + "folder ext\n" + through("ext")},
        // Finished: every file in place, so the kept one goes.
        {"Finished", header + replaced(through("ext"), "update-a", "update-b") + "placing 1:2\n"},
        // Undone after the renames: the target, the placed file, goes.
        {"PlacedFileRemoved",
         header + replaced(replaced(through("ext"), "update-a", "update-b"), "backup-a", "backup-b") +
             "placing <x>\nundo\n"},
        {"NewFileRemoved", header + replaced(replaced(replaced(through("ext"), "file", "new"), "update-a", "update-b"),
                                             "backup-a", "backup-b") +
                               "placing <x>\nundo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        // "<x>": the identity of the canary's own file, as if placed.
        writeBytes(journal, replaced(c.bytes, "<x>", identityOf(canary + "x")));
        const auto before = contents(root);
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::Refused);
        EXPECT_EQ(contents(root), before);
    }
}

// A folder of the record turned into a link while the recovery works: the
// files still to settle in it are left alone, and named.
TEST_F(InstallJournalTest, AFolderSwappedForALinkMeanwhileIsNotFollowed)
{
    const std::string canary = root + "canary/";
    writeBytes(canary + ".brimfall-update-t-1", "a canary");
    writeBytes(canary + ".brimfall-backup-t-1", "a kept canary");
    writeBytes(folder + "Sounds/.brimfall-update-t-1", "a staged sound");
    writeBytes(journal, "Brimfall installation 1\n"
                        "file Sounds/a.wav\tSounds/.brimfall-update-t-1\tSounds/.brimfall-backup-t-1\n"
                        "file Brimfall\t.brimfall-update-t-0\t.brimfall-backup-t-0\n"
                        "staged 2\n");
    const auto outside = contents(canary);
    // The last file is undone first.
    bool swapped = false;
    const RecoveryResult result = RecoverInstallation(folder, [&](const char*) {
        if (!swapped) {
            fs::rename(folder + "Sounds", root + "Sounds-moved");
            fs::create_directory_symlink("../canary", folder + "Sounds");
            swapped = true;
        }
    });
    EXPECT_TRUE(swapped);
    EXPECT_EQ(result.outcome, Recovery::Incomplete);
    EXPECT_EQ(result.left, std::vector<std::string>{"Sounds/a.wav"});
    EXPECT_EQ(contents(canary), outside);
    EXPECT_TRUE(fs::exists(root + "Sounds-moved/.brimfall-update-t-1"));
    EXPECT_TRUE(fs::exists(journal));
}

// The decision to undo follows a last line that was cut short: it goes on a
// line of its own, so that the next recovery can go on undoing.
TEST_F(InstallJournalTest, AnUndoAfterALineCutShortIsReadByTheNextRecovery)
{
    for (const char* cut : {"und", "placing 3:"}) {
        SCOPED_TRACE(cut);
        SetUp();
        writeBytes(journal, valid + "placing 1:2\n" + cut);
        // The first recovery stops once it has decided.
        try {
            RecoverInstallation(folder, [](const char* step) {
                if (std::string(step) == "undo decided")
                    throw std::runtime_error("cut short");
            });
            ADD_FAILURE() << "not cut short";
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(readBytes(journal), valid + "placing 1:2\nundo\n");
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::RolledBack);
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_FALSE(fs::exists(folder + ".brimfall-update-t-0"));
        EXPECT_FALSE(fs::exists(folder + ".brimfall-backup-t-0"));
        EXPECT_EQ(readBytes(folder + "Brimfall"), "the game");
    }
}

// The largest record a start accepts, of as many first-level folders as
// files: read and settled like any other.
TEST_F(InstallJournalTest, TheLargestRecordIsSettled)
{
    const std::string bytes = LargeInstallRecord(kMaxJournalBytes, true);
    ASSERT_GT(bytes.size(), kMaxJournalBytes - 200);
    writeBytes(journal, bytes);
    fs::create_directory(folder + "f7");
    writeBytes(folder + "f7/.brimfall-update-t-7", "a staged file");
    std::map<std::string, std::string> expected = contents(folder);
    expected.erase(kInstallJournalName);
    expected.erase("f7");
    expected.erase("f7/.brimfall-update-t-7");
    EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::RolledBack);
    EXPECT_EQ(contents(folder), expected);
}

// Undo takes a placed file away only to put its kept original back, or when
// the record says the file is new: a record that names a file of the program
// folder as placed, with nothing kept, leaves it.
TEST_F(InstallJournalTest, APlacedFileGoesOnlyWithItsOriginalOrWhenNew)
{
    fs::remove(folder + ".brimfall-update-t-0");
    fs::remove(folder + ".brimfall-backup-t-0");
    const std::string placed = "placing " + identityOf(folder + "Brimfall") + "\nundo\n";
    const struct Case {
        const char* name;
        std::string bytes;
        bool removed;
    } cases[] = {
        {"ReplacedWithNothingKept", valid + placed, false},
        {"New", replaced(valid, "file Brimfall", "new Brimfall") + placed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in place: the same file, the same identity.
        writeBytes(folder + "Brimfall", "the game");
        writeBytes(journal, c.bytes);
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::RolledBack);
        EXPECT_EQ(fs::exists(folder + "Brimfall"), !c.removed);
        EXPECT_FALSE(fs::exists(journal));
    }
}

TEST_F(InstallJournalTest, WhatTheInstallerWritesIsReadBack)
{
    InstallRecord record;
    record.folders = {"Sounds"};
    record.files = {{"Sounds/Big Bang.wav", "Sounds/.brimfall-update-ab-0", "Sounds/.brimfall-backup-ab-0"},
                    {"odd%\tname\r", ".brimfall-update-ab-1", ".brimfall-backup-ab-1", true}};
    const std::vector<FileIdentity> ids = {{2049, 7}, {18446744073709551615u, 0}};
    std::optional<InstallRecord> read = ParseRecord(FormatRecord(record) + PlacingLine(ids) + kUndoLine);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folders, record.folders);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[1].target, "odd%\tname\r");
    EXPECT_FALSE(read->files[0].isNew);
    EXPECT_TRUE(read->files[1].isNew);
    EXPECT_EQ(read->files[0].kept, "Sounds/.brimfall-backup-ab-0");
    EXPECT_EQ(read->placing, ids);
    EXPECT_TRUE(read->undo);
}

} // namespace
