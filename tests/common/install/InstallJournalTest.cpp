// The record of an installation is outside input when a recovery reads it:
// only a whole record whose paths pass the update list's folder rules and
// name the installer's own files beside their targets is acted on. Any other
// leaves the program folder, and everything outside it, as it was.
#include "common/install/InstallRecovery.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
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

TEST_F(InstallJournalTest, WhatTheInstallerWritesIsReadBack)
{
    InstallRecord record;
    record.folders = {"Sounds"};
    record.files = {{"Sounds/Big Bang.wav", "Sounds/.brimfall-update-ab-0", "Sounds/.brimfall-backup-ab-0"},
                    {"odd%\tname\r", ".brimfall-update-ab-1", ".brimfall-backup-ab-1"}};
    const std::vector<FileIdentity> ids = {{2049, 7}, {18446744073709551615u, 0}};
    std::optional<InstallRecord> read = ParseRecord(FormatRecord(record) + PlacingLine(ids) + kUndoLine);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folders, record.folders);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[1].target, "odd%\tname\r");
    EXPECT_EQ(read->files[0].kept, "Sounds/.brimfall-backup-ab-0");
    EXPECT_EQ(read->placing, ids);
    EXPECT_TRUE(read->undo);
}

} // namespace
