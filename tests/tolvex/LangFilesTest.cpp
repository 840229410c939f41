/*
 * Tests GetLangText and ListLanguages against a temporary lang folder. SetUp writes an English
 * file with LF line ends, and a German file with CRLF ends, broken bytes and no final line end. A
 * text is looked up in the chosen language, then in English, and otherwise the key itself is
 * returned. Names that could leave the folder or that hold control bytes are refused. The cache
 * keeps one entry per file read and reads a file again after it changes.
 */
#include "tolvex/Tolvex.h"
#include "tolvex/LangCache.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first and truncates, so rewriting a file in a test replaces its
// whole content.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class LangFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // base ends in a slash so names can be appended to it; folder is the lang subfolder that
        // every lookup uses.
        base = dir.path().toStdString() + "/";
        folder = base + "lang/";
        // Written as UTF-8; the two-byte sequence in HSAdded1 is what the lookup turns into the
        // single byte checked below.
        writeBytes(folder + "English.lng",
                  "# English\n"
                  "Score=Score\n"
                  "OnlyEnglish=Only in English\n"
                  "HSAdded1=Place \xC2\xA7!\n");
        // CRLF ends, an empty value, a value holding '=', padded spaces, a commented line, a blank
        // line, a line without '=', two invalid UTF-8 sequences and a last line with no end.
        writeBytes(folder + "Deutsch.lng",
                  "Score=Punkte\r\n"
                  "Close=Schlie\xC3\x9F" "en\r\n"
                  "Empty=\r\n"
                  "Equation=a=b=c\r\n"
                  "Spaces=  kept as is  \r\n"
                  "#Commented=not a text\r\n"
                  "\r\n"
                  "no equals sign here\r\n"
                  "Broken=bad \xC3\x28 byte\r\n"
                  "Overlong=\xC0\xAF\r\n"
                  "AfterBroken=still read\r\n"
                  "Quote=\xE2\x80\x9E" "x\xE2\x80\x9C\r\n"
                  "Unmappable=\xE2\x86\x92\r\n"
                  "Last=no line end");
    }

    std::string text(const std::string& language, const std::string& key)
    {
        return GetLangText(folder, language, key);
    }

    QTemporaryDir dir;
    std::string base;
    std::string folder;
};

// The lookup falls back from the chosen language to English and then to the key; an empty, unknown
// or wrongly cased name acts like English.
TEST_F(LangFiles, TextsOfTheChosenLanguageThenEnglishThenTheKey)
{
    const struct {
        std::string language, key, expected;
    } cases[] = {
        {"Deutsch", "Score", "Punkte"},
        {"Deutsch", "OnlyEnglish", "Only in English"},
        {"Deutsch", "Nowhere", "Nowhere"},
        {"English", "Score", "Score"},
        {"English", "Nowhere", "Nowhere"},
        {"", "Score", "Score"},
        {"Klingon", "Score", "Score"},
        {"deutsch", "Score", "Score"}, // names are case-sensitive, like file names
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.language, c.key), c.expected) << c.language << " / " << c.key;
}

// A value is everything after the first '=' and is kept byte for byte, apart from the conversion
// from UTF-8 to Windows-1252; a character with no Windows-1252 byte becomes '?'.
TEST_F(LangFiles, LinesAreReadVerbatimAsWindows1252)
{
    EXPECT_EQ(text("Deutsch", "Close"), "Schlie\xDF" "en");
    EXPECT_EQ(text("English", "HSAdded1"), "Place \xA7!"); // the placeholder is one byte
    EXPECT_EQ(text("Deutsch", "Empty"), "");
    EXPECT_EQ(text("Deutsch", "Equation"), "a=b=c");
    EXPECT_EQ(text("Deutsch", "Spaces"), "  kept as is  ");
    EXPECT_EQ(text("Deutsch", "Quote"), "\x84x\x93");
    EXPECT_EQ(text("Deutsch", "Unmappable"), "?");
    EXPECT_EQ(text("Deutsch", "Last"), "no line end");
}

// A line that is commented, lacks '=' or holds invalid UTF-8 gives no text, so its key comes back,
// while the lines after it are still read.
TEST_F(LangFiles, BadLinesAreSkippedAndTheRestIsRead)
{
    EXPECT_EQ(text("Deutsch", "#Commented"), "#Commented");
    EXPECT_EQ(text("Deutsch", "no equals sign here"), "no equals sign here");
    EXPECT_EQ(text("Deutsch", "Broken"), "Broken");
    EXPECT_EQ(text("Deutsch", "Overlong"), "Overlong");
    EXPECT_EQ(text("Deutsch", "AfterBroken"), "still read");
}

// Each decoy's Score differs from the English one, so getting "Score" back shows the name was
// refused rather than resolved.
TEST_F(LangFiles, NamesThatCouldLeaveTheFolderAreNeverUsed)
{
    // Files that such names would reach if they were used as paths.
    writeBytes(base + "Evil.lng", "Score=escaped\n");
    writeBytes(folder + "sub/Evil.lng", "Score=sub folder\n");
    writeBytes(folder + "a..b.lng", "Score=dots\n");
    for (const std::string language : {"../Evil", "sub/Evil", "a..b", "..", "/", "./English"})
        EXPECT_EQ(text(language, "Score"), "Score") << language;
}

// Names holding NUL, tab, newline or DEL are refused as a whole, not cut short, so none of the
// decoy files is read.
TEST_F(LangFiles, NamesWithANulOrAControlByteAreNeverUsed)
{
    // Files that such names would reach if the path were cut at the NUL.
    writeBytes(folder + "Deutsch", "Score=cut short\n");
    writeBytes(folder + "Settings", "Score=cut short\n");
    writeBytes(folder + "Deu\ttsch.lng", "Score=control byte\n");
    const std::string names[] = {std::string("Deutsch\0", 8),      std::string("Settings\0", 9),
                                 std::string("Deutsch\0.lng", 12), "Deu\ttsch",
                                 "Deutsch\n",                       "\x7F"};
    for (const std::string& language : names)
        EXPECT_EQ(text(language, "Score"), "Score") << "the English text, as for no name";
}

// Counts cache entries after English and German are read; the alias is a symlink to the German
// file and adds nothing, and 2000 refused names add nothing either.
TEST_F(LangFiles, TheCacheHoldsOneEntryPerFileRead)
{
    std::filesystem::create_symlink(folder + "Deutsch.lng", folder + "Alias.lng");
    text("English", "Score");
    text("Deutsch", "Score");
    const size_t before = CachedLanguageFiles();
    EXPECT_EQ(text("Alias", "Score"), "Punkte");
    for (int i = 0; i < 2000; ++i)
        text("Deutsch" + std::string(1, '\0') + std::to_string(i), "Score");
    EXPECT_EQ(CachedLanguageFiles(), before) << "the alias is the German file; refused names read nothing";
}

// A rewritten file is read again on the next lookup, and keys it no longer holds are no longer
// found in it.
TEST_F(LangFiles, ChangedFileIsReadAgain)
{
    EXPECT_EQ(text("Deutsch", "Score"), "Punkte");
    writeBytes(folder + "Deutsch.lng", "Score=Spielstand\n");
    EXPECT_EQ(text("Deutsch", "Score"), "Spielstand");
    EXPECT_EQ(text("Deutsch", "Close"), "Close");
}

// A folder that does not exist gives the key back and an empty language list.
TEST_F(LangFiles, MissingFolderGivesTheKey)
{
    EXPECT_EQ(GetLangText(base + "nowhere/", "Deutsch", "Score"), "Score");
    EXPECT_TRUE(ListLanguages(base + "nowhere/").empty());
}

// Only regular files ending in lowercase .lng with a usable name are listed, sorted and without
// the extension; a UTF-8 file name comes back in its Windows-1252 form.
TEST_F(LangFiles, ListLanguagesGivesSortedNamesOfLngFiles)
{
    writeBytes(folder + "Fran\xC3\xA7" "ais.lng", "Score=Points\n");
    writeBytes(folder + "readme.txt", "");
    writeBytes(folder + "Upper.LNG", "");
    writeBytes(folder + ".lng", "");
    writeBytes(folder + "a..b.lng", "");
    writeBytes(folder + "\xE6\x97\xA5.lng", ""); // no Windows-1252 name leads back to it
    // A folder whose name looks like a language file is not listed.
    std::filesystem::create_directories(folder + "Folder.lng");

    const std::vector<std::string> expected = {"Deutsch", "English", "Fran\xE7" "ais"};
    EXPECT_EQ(ListLanguages(folder), expected);
    // A listed name is what GetLangText takes.
    EXPECT_EQ(text("Fran\xE7" "ais", "Score"), "Points");
}

} // namespace
