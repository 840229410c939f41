/*
 * Reads and writes the game server's lines: fields at fixed positions come out through Substring,
 * comma fields through Split, and ClassifyLobbyLine tries a greeting prefix, then exact whole
 * lines, then keyword prefixes. The writers join their fields with ';' and put the password's md5
 * digest in place of the password.
 */
#include "online/lines/ServerLines.h"

#include "common/text/TextRoutines.h"
#include "tolvex/Tolvex.h"

namespace {

bool startsWith(const std::string& line, const char* prefix)
{
    // rfind starting at 0 can only match at position 0, so this is a prefix test.
    return line.rfind(prefix, 0) == 0;
}

} // namespace

bool IsGamesLine(const std::string& line)
{
    return startsWith(line, "GAMES");
}

std::array<std::string, 9> WaitingCounts(const std::string& line)
{
    // "GAMES " is six bytes, so the counts start at position 7: "GAMES 1,0,3" gives "1", "0", "3"
    // and six empty counts.
    const std::string counts = Substring(7, 100, line);
    std::array<std::string, 9> result;
    for (int i = 0; i < 9; ++i)
        result[size_t(i)] = Split(',', i, counts);
    return result;
}

LobbyLine ClassifyLobbyLine(const std::string& line)
{
    // The greeting is the one prefix tested before the whole lines.
    if (startsWith(line, "Current version is"))
        return LobbyLine::Greeting;
    static const std::pair<const char*, LobbyLine> whole[] = {
        {"LOCKED", LobbyLine::Locked},
        {"USERNAME INCORRECT", LobbyLine::UsernameIncorrect},
        {"USER BANNED", LobbyLine::UserBanned},
        {"LOGIN INCORRECT", LobbyLine::LoginIncorrect},
        {"LOGIN CORRECT", LobbyLine::LoginCorrect},
        {"USERNAME EXISTS", LobbyLine::UsernameExists},
        {"MAIL EXISTS", LobbyLine::MailExists},
        {"REGISTERED", LobbyLine::Registered},
    };
    // Comparisons are exact: "LOGIN CORRECT " with a trailing blank is Other.
    for (const auto& [text, kind] : whole)
        if (line == text)
            return kind;
    static const std::pair<const char*, LobbyLine> prefixes[] = {
        {"NEWS", LobbyLine::News},
        {"PLAYERONLINE", LobbyLine::PlayerOnline},
        {"WHOS ONLINE", LobbyLine::WhosOnline},
        {"START", LobbyLine::Start},
    };
    for (const auto& [prefix, kind] : prefixes)
        if (startsWith(line, prefix))
            return kind;
    return LobbyLine::Other;
}

std::string NewsText(const std::string& line)
{
    // "NEWS " is five bytes, so the text starts at position 6.
    return Substring(6, 2000, line);
}

std::string PlayersOnlineCount(const std::string& line)
{
    // "PLAYERONLINE " is thirteen bytes.
    return Substring(14, 20, line);
}

std::vector<std::string> WhosOnlineNames(const std::string& line)
{
    // "WHOS ONLINE " is twelve bytes: "WHOS ONLINE a;b;c" gives {"a", "b"}, and the trailing "c"
    // is dropped.
    const std::string names = Substring(13, 1000, line);
    std::vector<std::string> result;
    size_t from = 0;
    for (size_t end = names.find(';'); end != std::string::npos; end = names.find(';', from)) {
        // ";;" yields empty names.
        result.push_back(names.substr(from, end - from));
        from = end + 1;
    }
    return result;
}

std::string StartFields(const std::string& line)
{
    // "START " is six bytes.
    return Substring(7, 1000, line);
}

std::string LoginLine(const std::string& name, const std::string& password)
{
    return "LOGIN " + name + ";" + md5(password);
}

std::string SearchLine(int level)
{
    return "SEARCH " + std::to_string(level);
}

std::string RegisterLine(const std::string& name, const std::string& password, const std::string& mailLowerCase,
                         const std::string& mailReply, const std::string& language)
{
    // The fields go in as given: a ';' inside one would shift every field after it.
    return "REGISTER " + name + ";" + md5(password) + ";" + mailLowerCase + ";" + mailReply + ";" + language;
}

bool HoldsLineSeparator(const std::string& name)
{
    // A result above 0 counts as found.
    return FindInString(';', name) > 0 || FindInString('|', name) > 0;
}
