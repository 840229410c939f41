// The update exchange's lines and the names an update lists: which are
// taken, and where each one is fetched, stored and installed.
#include "updater/release/UpdateList.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a server line with the kind KindOfLine must give it. Some kinds need the whole
// line: "LOCKED" with a trailing blank, or "ENDE", is a file name. Others need only a leading
// word, such as "GAMES" or "PLAYERONLINE". Case counts, so "part" is a file name, and a line that
// matches nothing, such as "NEWS hello", is a file name too.
TEST(UpdateList, TellsTheServersLinesApart)
{
    struct Case {
        std::string line;
        UpdateLine kind;
    } cases[] = {
        {"Current version is 101", UpdateLine::Greeting},
        {"Current version is", UpdateLine::Greeting},
        {"Current version i", UpdateLine::FileName},
        {"LOCKED", UpdateLine::Locked},
        {"LOCKED ", UpdateLine::FileName},
        {"VersionString: 1.0.1", UpdateLine::VersionString},
        {"VersionString", UpdateLine::FileName},
        {"PART", UpdateLine::Part},
        {"FULL", UpdateLine::Full},
        {"part", UpdateLine::FileName},
        {"END", UpdateLine::End},
        {"ENDE", UpdateLine::FileName},
        {"GAMES 1,2,3", UpdateLine::Ignored},
        {"GAMES", UpdateLine::Ignored},
        {"GAME", UpdateLine::FileName},
        {"PLAYERONLINE 12", UpdateLine::Ignored},
        {"PLAYERONLIN", UpdateLine::FileName},
        {"NEWS hello", UpdateLine::FileName},
        {"Sounds/Big!Bang.wav", UpdateLine::FileName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindOfLine(c.line), c.kind) << c.line;
}

// A name is dropped if it is empty, absolute, starts with a letter and a colon, or holds a NUL
// byte. It is also dropped if any part is exactly "..", or if its last part is "." or empty. Dots
// inside a longer part, as in "..x" or "...", are kept, and so is a "." in the middle, as in
// "help/./dot.txt".
TEST(UpdateList, TakesOnlyNamesThatStayInsideTheProgramFolder)
{
    struct Case {
        std::string name;
        bool kept;
    } cases[] = {
        {"Brimfall", true},
        {"Sounds/Big!Bang.wav", true},
        {"Data/Levels/one.dat", true},
        {"..x", true},
        {"x..", true},
        {"a/..b/c", true},
        {"..!", true}, // a blank follows the dots in the installed name
        {"help/./dot.txt", true},
        {"./x", true},
        {"...", true},
        {".x", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../Brimfall", false},
        {"a/../../b", false},
        {"a/..", false},
        {".", false}, // the program folder itself (stored as the update folder)
        {"./", false},
        {"a/.", false},
        {"a/", false},
        {"a//", false},
        {"C:/Windows/x", false},
        {"c:x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsKeptName(c.name), c.kept) << c.name;
}

// Fetching puts "/Brimfall/Updates/" in front of the name. Storing turns each "/" into "--", so
// "a/b/c" becomes "a--b--c". Installing turns each "!" into a blank and keeps the folders.
TEST(UpdateList, DerivesWhereANameIsFetchedStoredAndInstalled)
{
    EXPECT_EQ(DownloadPath("Sounds/Big!Bang.wav"), "/Brimfall/Updates/Sounds/Big!Bang.wav");
    EXPECT_EQ(StoredName("Sounds/Big!Bang.wav"), "Sounds--Big!Bang.wav");
    EXPECT_EQ(MappedName("Sounds/Big!Bang.wav"), "Sounds/Big Bang.wav");
    EXPECT_EQ(StoredName("a/b/c"), "a--b--c");
    EXPECT_EQ(MappedName("no!way!out"), "no way out");
}

// The result is the two names that would end up as one stored or installed file, in list order.
// "a/b" and "a--b" are both stored as "a--b", "Big!Bang.wav" installs as "Big Bang.wav", and a
// repeated name clashes with itself. Names that differ in case, or "a-b", stay apart.
TEST(UpdateList, FindsNamesThatWouldShareAFile)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> clash;
    } cases[] = {
        {{"a/b", "c", "a--b"}, {"a/b", "a--b"}},
        {{"a/b", "a//b"}, {"a/b", "a//b"}},
        {{"x/./y", "x/y"}, {"x/./y", "x/y"}},
        {{"Big Bang.wav", "Big!Bang.wav"}, {"Big Bang.wav", "Big!Bang.wav"}},
        {{"same", "same"}, {"same", "same"}},
        {{"a/b", "a-b", "ab", "A/b"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollidingNames(c.names), c.clash) << c.names.size();
}

} // namespace
