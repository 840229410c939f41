// Every language key the code asks for must be in both shipped language files.
#include "platform/core/Text1252.h"
#include "tolvex/Tolvex.h"
#include "tests/support/TestFiles.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

namespace {

const std::string kSource = BRIMFALL_SOURCE_DIR;
const std::string kLangFolder = kSource + "/data/lang/";

// Used to reject a match that is only the tail of a longer name, such as MyLangText.
bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The last argument of the call whose "(" is at open, when it is a plain string literal.
std::optional<std::string> lastLiteralArgument(const std::string& source, size_t open)
{
    // Walks from the opening parenthesis, skipping string and character literals (and escaped
    // characters inside them) so that brackets and commas inside them count for nothing. Depth
    // tracks nested calls, and only a comma at depth 1 starts a new argument. Example: in
    // GetLangText(f(a, b), g("x,y"), "HSNone") the comma inside f is at depth 2 and the one in
    // "x,y" is skipped, so the last argument begins after the second depth-1 comma and gives
    // HSNone.
    int depth = 0;
    size_t argumentStart = open + 1;
    for (size_t i = open; i < source.size(); ++i) {
        char c = source[i];
        if (c == '"' || c == '\'') {
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == '\\')
                    ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            // Only a whole literal with no quote or backslash inside counts, so prefix + "Nope" or
            // a variable key gives none.
            static const std::regex literal(R"re(^\s*"([^"\\]*)"\s*$)re");
            std::smatch match;
            std::string argument = source.substr(argumentStart, i - argumentStart);
            if (std::regex_match(argument, match, literal))
                return match[1].str();
            return std::nullopt;
        } else if (c == ',' && depth == 1) {
            argumentStart = i + 1;
        }
    }
    // A call whose parentheses never close gives none.
    return std::nullopt;
}

// Keys in LangText("Key") and GetLangText(folder, language, "Key") calls.
std::set<std::string> keysAskedFor(const std::string& source)
{
    std::set<std::string> keys;
    for (const std::string name : {"LangText", "GetLangText"}) {
        // Searches from one past each match, so every occurrence in the file is tried.
        for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
            if (at > 0 && isIdentifierChar(source[at - 1]))
                continue;
            size_t open = at + name.size();
            while (open < source.size() && std::isspace(static_cast<unsigned char>(source[open])))
                ++open;
            // A name not followed by "(" is a mention, not a call; a declaration does pass here
            // but fails later, since its last argument is no literal.
            if (open >= source.size() || source[open] != '(')
                continue;
            if (auto key = lastLiteralArgument(source, open))
                keys.insert(*key);
        }
    }
    return keys;
}

// Key -> text of a language file, with the problems found on the way.
struct LangFile {
    std::map<std::string, std::string> texts;
    std::vector<std::string> problems;
};

// Parses Key=Text lines and collects problems instead of stopping at the first one. An empty or
// unreadable file is a problem, CR before LF is dropped, and blank lines and lines starting with
// "#" are skipped.
LangFile readLangFile(const std::string& path)
{
    LangFile file;
    std::string content = readBytes(path);
    if (content.empty())
        file.problems.push_back("missing or empty");
    std::istringstream lines(content);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // A fresh decoder for each line, so hasError reports only this line's invalid UTF-8.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArray::fromStdString(line));
        size_t equals = line.find('=');
        // An "=" in first place would leave an empty key, so it counts as malformed too.
        if (decoder.hasError() || equals == std::string::npos || equals == 0)
            file.problems.push_back("line " + std::to_string(number) + " is no Key=Text line");
        else if (platform::toQString(platform::from1252QString(text)) != text)
            file.problems.push_back("line " + std::to_string(number) + " has characters Windows-1252 lacks");
        else if (!file.texts.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            file.problems.push_back("line " + std::to_string(number) + " repeats its key");
    }
    return file;
}

TEST(LanguageKeys, FinderSeesTheCallsTheCodeMakes)
{
    const struct {
        std::string source;
        std::set<std::string> keys;
    } cases[] = {
        {R"(label->setText(LangText("Score"));)", {"Score"}},
        {R"(x = LangText( "Lines" ) + ":";)", {"Lines"}},
        {R"(GetLangText(session().ProgramFolder + "lang/", session().Language, "Win"))", {"Win"}},
        {R"(GetLangText(f(a, b), g("x,y"), "HSNone"))", {"HSNone"}},
        {R"(GetLangText(folder, language, key))", {}},
        {R"(std::string LangText(const std::string& key);)", {}},
        {R"(MyLangText("Nope"); LangText(prefix + "Nope");)", {}},
        {"LangText(\"A\");\nGetLangText(p,\n  l,\n  \"B\");", {"A", "B"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysAskedFor(c.source), c.keys) << c.source;
}

TEST(LanguageKeys, ShippedFilesAreWellFormedAndHoldTheSameKeys)
{
    LangFile english = readLangFile(kLangFolder + "English.lng");
    LangFile deutsch = readLangFile(kLangFolder + "Deutsch.lng");
    // Compared with an empty list, so that a failure prints every problem found.
    EXPECT_EQ(english.problems, std::vector<std::string>{}) << "English.lng";
    EXPECT_EQ(deutsch.problems, std::vector<std::string>{}) << "Deutsch.lng";

    for (const auto& [key, text] : english.texts)
        EXPECT_TRUE(deutsch.texts.count(key)) << "Deutsch.lng lacks " << key;
    for (const auto& [key, text] : deutsch.texts)
        EXPECT_TRUE(english.texts.count(key)) << "English.lng lacks " << key;
}

TEST(LanguageKeys, EveryKeyTheCodeAsksForIsShipped)
{
    // emplace keeps the first file that asks for a key; later askers are not recorded.
    std::map<std::string, std::string> askedBy; // key -> first file asking
    for (const std::string folder : {"common", "core", "lan", "online", "highscore", "updater"}) {
        std::error_code ec;
        // The error_code form ends the walk quietly on a folder that cannot be read instead of
        // throwing.
        for (auto it = std::filesystem::recursive_directory_iterator(kSource + "/" + folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            // Only C++ sources and headers are scanned; other files may hold the names without
            // calling them.
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc"))
                continue;
            for (const std::string& key : keysAskedFor(readBytes(it->path().string())))
                askedBy.emplace(key, it->path().string());
        }
    }

    LangFile english = readLangFile(kLangFolder + "English.lng");
    LangFile deutsch = readLangFile(kLangFolder + "Deutsch.lng");
    for (const auto& [key, file] : askedBy) {
        EXPECT_TRUE(english.texts.count(key)) << "English.lng lacks " << key << ", asked for in " << file;
        EXPECT_TRUE(deutsch.texts.count(key)) << "Deutsch.lng lacks " << key << ", asked for in " << file;
    }
}

TEST(LanguageKeys, ShippedTextsKeepThePlaceholdersCallersFill)
{
    const std::pair<std::string, std::string> cases[] = {
        {"HSAdded1", "\xA7"},
        {"ONPlayersWaiting", "\xA7"},
        {"ONPlayersOnline", "\xA7"},
        {"PlayerSays", "\xA7"},
        {"HSAddedOnline", "\xA7$%"},
    };
    // Each listed placeholder character is checked in the text of its key in both languages;
    // HSAddedOnline carries three of them, each checked on its own.
    for (const std::string language : {"English", "Deutsch"}) {
        for (const auto& [key, placeholders] : cases) {
            std::string text = GetLangText(kLangFolder, language, key);
            for (char placeholder : placeholders)
                EXPECT_EQ(FindInString(placeholder, text), 1) << language << " " << key << ": " << text;
        }
    }
}

TEST(LanguageKeys, BuildPutsBothLanguagesIntoTheProgramFolder)
{
    // Both .lng files must reach the program folder's lang folder, and ListLanguages is expected
    // to give their names in this order.
    EXPECT_EQ(ListLanguages(std::string(BRIMFALL_DIST_DIR) + "/lang/"),
              (std::vector<std::string>{"Deutsch", "English"}));
}

} // namespace
