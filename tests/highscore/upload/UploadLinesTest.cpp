// The upload's lines without a window: the "HIGHSCORE " line byte for byte,
// its check field, and what each line of the server means.
#include "highscore/upload/UploadLines.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

UploadTable tableOf(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& rows)
{
    UploadTable table;
    table.Kind = kind;
    for (size_t n = 0; n < rows.size() && n < 10; ++n) {
        table.Names[n] = rows[n].first;
        table.Points[n] = rows[n].second;
    }
    return table;
}

const UploadTable kTable = tableOf("A", {{"Anna", "900"}, {"J\xF6rg", "800"}, {"Cleo", "700"}, {"Dana", "600"},
                                         {"Emil", "500"}, {"Finn", "400"}, {"Gina", "300"}, {"Hugo", "200"},
                                         {"Ines", "100"}, {"<nobody>", "0"}});

// Worked out by hand. The check text is "900" + "0" as a sum, then 4 for
// "Cleo": "9004". With the key 37 the scrambling stream is known from the
// frozen sample Kodieren("0123456789", 37) = "Ja00kqBLMG": position i takes
// the character of index (s_i - a) mod 62, with s = 19, 37, 2, 3, ... So
// "9" -> 19 - 9 = 10 "A", "0" -> 37 "b", "0" -> 2 "2", "4" -> 3 - 4 = 61 "z".
const std::string kTableLine = "HIGHSCORE A Anna;900;J\xF6rg;800;Cleo;700;Dana;600;Emil;500;Finn;400;"
                               "Gina;300;Hugo;200;Ines;100;<nobody>;0;Ab2z";

TEST(HighscoreLine, IsTheKindTheTwentyFieldsAndTheScrambledCheck)
{
    EXPECT_EQ(HighscoreLine(kTable, 37), kTableLine);

    UploadTable heightFour = kTable;
    heightFour.Kind = "4";
    EXPECT_EQ(HighscoreLine(heightFour, 37), "HIGHSCORE 4 " + kTableLine.substr(12));
}

TEST(HighscoreLine, CheckIsTheSumOfRowsOneAndTenThenTheLengthOfRowThreesName)
{
    const struct {
        const char* points1;
        const char* points10;
        const char* name3;
        const char* check;
    } cases[] = {
        {"90", "5", "Anna", "954"},
        {"0", "0", "<nobody>", "08"},
        {"-5", "3", "Anna", "-24"},
        {"2147483647", "1", "Abcd", "-21474836484"}, // the sum wraps as a 32-bit integer
        {"100", "100", "", "2000"},
        {"7", "0", "Abcdefghijklmn", "714"},
    };
    for (const auto& c : cases) {
        UploadTable table = kTable;
        table.Points[0] = c.points1;
        table.Points[9] = c.points10;
        table.Names[2] = c.name3;
        EXPECT_EQ(UploadCheckText(table), c.check) << c.points1 << " " << c.points10 << " " << c.name3;
    }
    // The example of 90 and 5 points with a four-character name: "954",
    // scrambled by hand as above: "9" -> "A", "5" -> 37 - 5 = 32 "W",
    // "4" -> 2 - 4 = 60 "y".
    UploadTable table = kTable;
    table.Points[0] = "90";
    table.Points[9] = "5";
    EXPECT_EQ(HighscoreLine(table, 37).substr(HighscoreLine(table, 37).rfind(';')), ";AWy");
}

TEST(HighscoreLine, PointsThatAreNoNumberSendNothing)
{
    for (const char* points : {"", "12x", " 5", "99999999999"}) {
        UploadTable table = kTable;
        table.Points[9] = points;
        EXPECT_THROW(HighscoreLine(table, 37), platform::ConvertError) << points;
    }
    // Only rows 1 and 10 are converted; the others go as shown.
    UploadTable table = kTable;
    table.Points[4] = "?";
    EXPECT_NE(HighscoreLine(table, 37).find(";Emil;?;"), std::string::npos);
}

TEST(UploadReply, LinesAreTestedInTheirOrder)
{
    using R = UploadReply;
    const struct {
        std::string line;
        R reply;
    } cases[] = {
        {"Current version is 100", R::Greeting},
        {"Current version is", R::Greeting},
        {"Current version isn't", R::Greeting},
        {"Current version i", R::Other},
        {"current version is 100", R::Other},
        {"LOCKED", R::Locked},
        {"LOCKED ", R::Other},
        {"Locked", R::Other},
        {"NOTCONNECTED", R::NotConnected},
        {"NOTCONNECTED\r", R::Other},
        {"HSADDED", R::Added},
        {"HSADDED;Anna;3;90", R::Added},
        {"HSADDEDX", R::Added},
        {"HSADDE", R::Other},
        {"NEWS", R::News},
        {"NEWS hello", R::News},
        {"NEWSX", R::News},
        {"NEW", R::Other},
        {"END", R::End},
        {"END ", R::Other},
        {"ENDE", R::Other},
        {"END\r", R::Other},
        {"end", R::Other},
        {"GAMES 1,2,3", R::Other},
        {"PLAYERONLINE 7", R::Other},
        {"", R::Other},
        {std::string(16384, 'E'), R::Other},
        {std::string("END\0", 4), R::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyUploadReply(c.line), c.reply) << "\"" << c.line.substr(0, 40) << "\"";
}

TEST(UploadAddedText, FillsNamePlaceAndPointsFromFieldsOneToThree)
{
    const std::string english = "\xA7 is now in place $ of the online table with % points.";
    const struct {
        std::string line;
        std::string text;
    } cases[] = {
        {"HSADDED;Anna;3;90", "Anna is now in place 3 of the online table with 90 points."},
        {"HSADDED;Anna;3", "Anna is now in place 3 of the online table with  points."},
        {"HSADDED", " is now in place  of the online table with  points."},
        {"HSADDED;;;", " is now in place  of the online table with  points."},
        {"HSADDED;Anna;3;90;more", "Anna is now in place 3 of the online table with 90 points."},
        // A name that holds a placeholder is shown as it is.
        {"HSADDED;Mr$%\xA7;3;90", "Mr$%\xA7 is now in place 3 of the online table with 90 points."},
        {"HSADDED;<b>x</b>;3;90", "<b>x</b> is now in place 3 of the online table with 90 points."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UploadAddedText(english, c.line), c.text) << c.line;
    // Each placeholder may come more than once, in any order.
    EXPECT_EQ(UploadAddedText("%/$/\xA7/\xA7", "HSADDED;a;b;c"), "c/b/a/a");
}

TEST(UploadNewsText, IsCharactersSixToTenThousand)
{
    EXPECT_EQ(UploadNewsText("NEWS"), "");
    EXPECT_EQ(UploadNewsText("NEWS "), "");
    EXPECT_EQ(UploadNewsText("NEWS Hello"), "Hello");
    EXPECT_EQ(UploadNewsText("NEWSXHello"), "Hello");
    const std::string longNews = "NEWS " + std::string(16000, 'n');
    EXPECT_EQ(UploadNewsText(longNews).size(), 9995u);
}

TEST(UploadMessages, AreTheResultsOrTheThreeNobodyLinesThenTheClosingText)
{
    EXPECT_EQ(UploadAddedMessage({"one", "two", "three"}, "See"), "one\rtwo\rthree\r\rSee");
    EXPECT_EQ(UploadAddedMessage({"one"}, "See"), "one\r\rSee");
    EXPECT_EQ(UploadNobodyMessage("N1", "N2", "N3", "See"), "N1\rN2\r\rN3\r\rSee");
}

} // namespace
