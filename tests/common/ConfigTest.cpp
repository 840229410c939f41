/*
 * Tests how LoadConfig reads Brimfall.ini from a folder, how each unusable value falls back to the
 * built-in value of Config{} on its own, and that config() gives what was last loaded. They also
 * test that the current and earlier table keys get registered, so that md5Decrypt can turn md5 of
 * their decimal text back into that text. SplitHostPort is tested on its own, with the default
 * port for each kind of host. Every ConfigFile test starts from an empty temporary folder of its
 * own.
 */
#include "common/game/Config.h"
#include "tolvex/Tolvex.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Field by field, so that a failure names the field that differs; only these five fields are
// compared.
void expectSameConfig(const Config& actual, const Config& expected)
{
    EXPECT_EQ(actual.GameServerHost, expected.GameServerHost);
    EXPECT_EQ(actual.WebHost, expected.WebHost);
    EXPECT_EQ(actual.TableKey, expected.TableKey);
    EXPECT_EQ(actual.UploadCheckKey, expected.UploadCheckKey);
    EXPECT_EQ(actual.PreviousTableKeys, expected.PreviousTableKeys);
}

// The folder ends in a slash: LoadConfig is given it in that form, and writeBytes gets the file
// name appended to it.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test if no temporary folder could be made, rather than letting it read and
        // write under a bare "/".
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
    }

    QTemporaryDir dir;
    std::string folder;
};

TEST_F(ConfigFile, ShippedFileHoldsTheBuiltInValues)
{
    // A missing file also gives Config{}, so these two comparisons alone would pass without any
    // file; the check for the file below closes that gap.
    expectSameConfig(LoadConfig(std::string(BRIMFALL_SOURCE_DIR) + "/data/"), Config{});
    // The build puts it into the program folder.
    expectSameConfig(LoadConfig(std::string(BRIMFALL_DIST_DIR) + "/"), Config{});
    EXPECT_TRUE(std::filesystem::exists(std::string(BRIMFALL_DIST_DIR) + "/Brimfall.ini"));
}

TEST_F(ConfigFile, MissingFileGivesTheBuiltInValues)
{
    expectSameConfig(LoadConfig(folder), Config{});
    // config() holds what the last LoadConfig produced, here the defaults from a missing file.
    expectSameConfig(config(), Config{});
}

TEST_F(ConfigFile, ValuesAreReadAndTheTableKeyRegistered)
{
    writeBytes(folder + "Brimfall.ini",
               "[General]\n"
               "GameServerHost=127.0.0.1:40000\n"
               "WebHost=localhost:8080\n"
               "TableKey=-17\n"
               "UploadCheckKey=5\n");
    const Config& loaded = LoadConfig(folder);
    EXPECT_EQ(loaded.GameServerHost, "127.0.0.1:40000");
    EXPECT_EQ(loaded.WebHost, "localhost:8080");
    EXPECT_EQ(loaded.TableKey, -17);
    EXPECT_EQ(loaded.UploadCheckKey, 5);
    // Loading registers the table key; the next line shows md5Decrypt giving back the key's
    // decimal text, sign included.
    EXPECT_EQ(config().TableKey, -17);
    EXPECT_EQ(md5Decrypt(md5("-17")), "-17");
}

TEST_F(ConfigFile, UnusableValuesFallBackOneByOne)
{
    // There is no section header here, yet WebHost is still read, so keys before any section
    // count. An empty host, a key with trailing letters and a number beyond int32 each keep their
    // own default.
    writeBytes(folder + "Brimfall.ini",
               "GameServerHost=\n"
               "WebHost=web.example\n"
               "TableKey=12x\n"
               "UploadCheckKey=99999999999\n");
    Config expected;
    expected.WebHost = "web.example";
    expectSameConfig(LoadConfig(folder), expected);
}

TEST_F(ConfigFile, EarlierTableKeysAreListedAndEachIsRegistered)
{
    // Items are trimmed of spaces and the value of its quotes. Empty items, non-numbers and
    // numbers out of int32 range are dropped without spoiling the rest.
    const struct {
        const char* line;
        std::vector<int32_t> keys;
    } cases[] = {
        {"PreviousTableKeys=", {}},
        {"PreviousTableKeys=-4411", {-4411}},
        {"PreviousTableKeys=4412, -4413 ,4414", {4412, -4413, 4414}},
        {"PreviousTableKeys=\"4415,4416\"", {4415, 4416}},
        {"PreviousTableKeys=4417,,x,99999999999, 4418", {4417, 4418}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case writes a fresh file with a current TableKey beside the line under test.
        writeBytes(folder + "Brimfall.ini", std::string("[General]\nTableKey=5\n") + c.line + "\n");
        EXPECT_EQ(LoadConfig(folder).PreviousTableKeys, c.keys);
        for (int32_t key : c.keys)
            EXPECT_EQ(md5Decrypt(md5(std::to_string(key))), std::to_string(key));
    }
    // 4419 is never written to any file, so md5Decrypt has nothing registered for it and gives "".
    EXPECT_EQ(md5Decrypt(md5("4419")), "") << "a key nobody listed";
}

// A port is taken only when it is all digits in 1..65535; otherwise the default given is used,
// which these cases expect to be 3311 for kGameServerPort and 80 for kWebPort. Brackets around an
// IPv6 host are removed, and a bare "::1" is not split at its colons.
TEST(SplitHostPort, HostsWithAndWithoutPorts)
{
    const struct {
        std::string text;
        HostAndPort expected;
    } cases[] = {
        {"games.morvino.example", {"games.morvino.example", 3311}},
        {"127.0.0.1:40000", {"127.0.0.1", 40000}},
        {"localhost:1", {"localhost", 1}},
        {"localhost:65535", {"localhost", 65535}},
        {"localhost:0", {"localhost", 3311}},
        {"localhost:65536", {"localhost", 3311}},
        {"localhost:", {"localhost", 3311}},
        {"localhost:80x", {"localhost", 3311}},
        {"[::1]:4000", {"::1", 4000}},
        {"[::1]", {"::1", 3311}},
        {"::1", {"::1", 3311}},
    };
    for (const auto& c : cases) {
        HostAndPort actual = SplitHostPort(c.text, kGameServerPort);
        EXPECT_EQ(actual.host, c.expected.host) << c.text;
        EXPECT_EQ(actual.port, c.expected.port) << c.text;
    }
    EXPECT_EQ(SplitHostPort("www.morvino.example", kWebPort), (HostAndPort{"www.morvino.example", 80}));
}

} // namespace

namespace {

TEST_F(ConfigFile, AFileWrittenAgainIsReadAgainAtOnce)
{
    // Same size, same second: a reader that keeps what it read would miss it.
    for (const char* host : {"127.0.0.1:41001", "127.0.0.1:41002", "127.0.0.1:41003"}) {
        writeBytes(folder + "Brimfall.ini", std::string("[General]\nGameServerHost=") + host + "\n");
        // Each call must read the file again; three writes in a row give files of the same size.
        EXPECT_EQ(LoadConfig(folder).GameServerHost, host);
    }
}

TEST_F(ConfigFile, ReadsOnlyTheGeneralKeysAndSkipsComments)
{
    // The file starts with three bytes that must not spoil the first key, mixes CRLF and LF, and
    // ends without a line break. Lines starting with ";" or "#" are comments, keys under [Other]
    // are ignored, and spaces around key and value plus quotes around the value are stripped.
    writeBytes(folder + "Brimfall.ini", "\xEF\xBB\xBF"
                                        "WebHost=first.example\r\n"
                                        "; GameServerHost=commented.example\n"
                                        "# TableKey=1\n"
                                        "[Other]\n"
                                        "GameServerHost=other-section.example\n"
                                        "[General]\n"
                                        "  GameServerHost  =  \"quoted.example:4000\"  \n"
                                        "not a key line\n"
                                        "UploadCheckKey=8");
    Config expected;
    expected.WebHost = "first.example";
    expected.GameServerHost = "quoted.example:4000";
    expected.UploadCheckKey = 8;
    expectSameConfig(LoadConfig(folder), expected);
}

} // namespace
