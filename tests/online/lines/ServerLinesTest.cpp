// The server's lines as the online window cuts and reads them, and the
// lines it builds. Every reader gives a bounded result for any text.
#include "online/lines/ServerLines.h"
#include "tolvex/Tolvex.h"

#include <gtest/gtest.h>

namespace {

// A leading bar gives an empty string, and a line without a bar is kept whole.
TEST(ServerLines, ThePollKeepsWhatComesBeforeTheFirstBar)
{
    const std::pair<std::string, std::string> cases[] = {
        {"NEWS abc|def", "NEWS abc"},
        {"|NEWS", ""},
        {"A|B|C", "A"},
        {"GAMES 1,2", "GAMES 1,2"},
        {"", ""},
    };
    for (const auto& [line, handed] : cases)
        EXPECT_EQ(CutAtBar(line), handed) << line;
}

TEST(ServerLines, LobbyLinesAreTestedInTheReadersOrder)
{
    // As the cases show, "Current version is" and "NEWS" match as prefixes, while "LOCKED" and
    // "LOGIN CORRECT" need the whole line. A trailing blank or lower case therefore gives Other.
    const std::pair<std::string, LobbyLine> cases[] = {
        {"Current version is 412", LobbyLine::Greeting},
        {"Current version is", LobbyLine::Greeting},
        {"Current version i", LobbyLine::Other},
        {"LOCKED", LobbyLine::Locked},
        {"LOCKED ", LobbyLine::Other},
        {"USERNAME INCORRECT", LobbyLine::UsernameIncorrect},
        {"USER BANNED", LobbyLine::UserBanned},
        {"LOGIN INCORRECT", LobbyLine::LoginIncorrect},
        {"LOGIN CORRECT", LobbyLine::LoginCorrect},
        {"LOGIN CORRECT ", LobbyLine::Other},
        {"login correct", LobbyLine::Other},
        {"USERNAME EXISTS", LobbyLine::UsernameExists},
        {"MAIL EXISTS", LobbyLine::MailExists},
        {"REGISTERED", LobbyLine::Registered},
        {"NEWS", LobbyLine::News},
        {"NEWSFLASH", LobbyLine::News},
        {"PLAYERONLINE 12", LobbyLine::PlayerOnline},
        {"WHOS ONLINE bob;", LobbyLine::WhosOnline},
        {"START 4;bob;0123", LobbyLine::Start},
        {"REPEAT", LobbyLine::Other},
        {"HEIGHT 17", LobbyLine::Other},
        {"", LobbyLine::Other},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(ClassifyLobbyLine(line), kind) << line;
}

TEST(ServerLines, GamesCountsFillNineLevelsAndLeaveTheMissingOnesEmpty)
{
    using Counts = std::array<std::string, 9>;
    // Counts follow "GAMES " separated by commas: a tenth value is dropped, missing ones stay
    // empty and a non-number such as "x" is kept as text. In the last case "GAMES " takes 6
    // characters and the 94 sevens fill positions 7 to 100, so "8,9" is cut.
    const std::pair<std::string, Counts> cases[] = {
        {"GAMES 3,0,1", {"3", "0", "1", "", "", "", "", "", ""}},
        {"GAMES 1,2,3,4,5,6,7,8,9,10", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"GAMES", {}},
        {"GAMES ,,x", {"", "", "x", "", "", "", "", "", ""}},
        // Only positions 7 to 100 count.
        {"GAMES " + std::string(94, '7') + "8,9", {std::string(94, '7'), "", "", "", "", "", "", "", ""}},
    };
    for (const auto& [line, counts] : cases) {
        EXPECT_TRUE(IsGamesLine(line));
        EXPECT_EQ(WaitingCounts(line), counts) << line;
    }
    // The prefix test needs the whole word "GAMES", and "GAME 1" falls short.
    EXPECT_FALSE(IsGamesLine("GAME 1"));
}

TEST(ServerLines, FieldsComeFromTheirPositions)
{
    EXPECT_EQ(NewsText("NEWS abc def"), "abc def");
    // News of 3000 characters is cut to 1995, so the news text stays bounded whatever the line's
    // length.
    EXPECT_EQ(NewsText("NEWS " + std::string(3000, 'n')).size(), 1995u);
    // At most seven characters of the count are kept, and a bare PLAYERONLINE gives an empty
    // count.
    EXPECT_EQ(PlayersOnlineCount("PLAYERONLINE 1234567890"), "1234567");
    EXPECT_EQ(PlayersOnlineCount("PLAYERONLINE"), "");
    // The START fields come back unsplit, with only the "START " prefix removed.
    EXPECT_EQ(StartFields("START 4;bob;0123"), "4;bob;0123");
}

TEST(ServerLines, WhosOnlineTakesEveryNameThatASemicolonEnds)
{
    using Names = std::vector<std::string>;
    // A name counts only when a ';' closes it. An unterminated tail is dropped, while empty names
    // between semicolons are kept.
    const std::pair<std::string, Names> cases[] = {
        {"WHOS ONLINE bob;al;cy;", {"bob", "al", "cy"}},
        {"WHOS ONLINE bob;al;cy", {"bob", "al"}},
        {"WHOS ONLINE ", {}},
        {"WHOS ONLINE", {}},
        {"WHOS ONLINE ;;", {"", ""}},
        {"WHOS ONLINE a b&c;", {"a b&c"}},
    };
    for (const auto& [line, names] : cases)
        EXPECT_EQ(WhosOnlineNames(line), names) << line;
    // Positions 13 to 1000 only: at most a bounded number of names.
    std::string flood = "WHOS ONLINE ";
    for (int i = 0; i < 5000; ++i)
        flood += "x;";
    // The 12-character prefix leaves positions 13 to 1000, which is 988 characters and so holds
    // 494 "x;" pairs.
    EXPECT_EQ(WhosOnlineNames(flood).size(), 494u);
}

TEST(ServerLines, TheWindowsLinesAreBuiltAsTheServerReadsThem)
{
    // The password goes into the line as its md5 hash, joined to the name by ';'.
    EXPECT_EQ(LoginLine("alice", "secret"), "LOGIN alice;" + md5("secret"));
    EXPECT_EQ(SearchLine(4), "SEARCH 4");
    EXPECT_EQ(RegisterLine("bob", "hunter22", "bob@x.example", "abc", "Deutsch"),
              "REGISTER bob;" + md5("hunter22") + ";bob@x.example;abc;Deutsch");
    // ';' separates the fields of lines such as LOGIN and REGISTER, and '|' is where CutAtBar
    // cuts, so a name holding either is flagged.
    for (const char* name : {"a;b", "a|b", ";", "|"})
        EXPECT_TRUE(HoldsLineSeparator(name)) << name;
    // An empty name, a blank or a non-ASCII byte is not flagged.
    for (const char* name : {"alice", "", "a b", "\xE4"})
        EXPECT_FALSE(HoldsLineSeparator(name)) << name;
}

} // namespace
