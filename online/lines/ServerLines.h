#pragma once
// The game server's lines as the online window reads and writes them:
// keywords first, fields at fixed positions (counted from 1) or between ";"
// ("," in "GAMES"); whole-line tests are exact. Every server line is
// outside input: each reader here gives a bounded result for any text.
#include "common/net/Greeting.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The poll hands on each line cut at its first "|" (CutAtBar, Greeting.h).

// "GAMES" lines are read in every state of the window.
bool IsGamesLine(const std::string& line);
// The nine waiting counts of a "GAMES" line (positions 7 to 100, cut at
// ","), level 1 first; a count the line lacks is empty.
std::array<std::string, 9> WaitingCounts(const std::string& line);

// The lines of the log-in and the lobby, in the order the reader tests them.
enum class LobbyLine {
    Greeting,          // "Current version is" ...
    Locked,            // "LOCKED"
    UsernameIncorrect, // "USERNAME INCORRECT"
    UserBanned,        // "USER BANNED"
    LoginIncorrect,    // "LOGIN INCORRECT"
    LoginCorrect,      // "LOGIN CORRECT"
    UsernameExists,    // "USERNAME EXISTS"
    MailExists,        // "MAIL EXISTS"
    Registered,        // "REGISTERED"
    News,              // "NEWS" ...
    PlayerOnline,      // "PLAYERONLINE" ...
    WhosOnline,        // "WHOS ONLINE" ...
    Start,             // "START" ...
    Other,             // anything else, the empty line and "REPEAT" included
};
LobbyLine ClassifyLobbyLine(const std::string& line);

// Positions 6 to 2000 of a "NEWS" line.
std::string NewsText(const std::string& line);
// Positions 14 to 20 of a "PLAYERONLINE" line.
std::string PlayersOnlineCount(const std::string& line);
// The names of a "WHOS ONLINE" line: each field of positions 13 to 1000
// that a ";" ends; text after the last ";" is no name.
std::vector<std::string> WhosOnlineNames(const std::string& line);
// Positions 7 to 1000 of a "START" line: level ";" opponent ";" piece digits.
std::string StartFields(const std::string& line);

// The lines the window sends.
inline const std::string kGetInfoLine = "GET Info";
inline const std::string kRepeatLine = "REPEAT";
inline const std::string kStopSearchLine = "STOP SEARCH";
inline const std::string kWhosOnlineLine = "WHOS ONLINE";
// "LOGIN " + name + ";" + the password's md5 digest.
std::string LoginLine(const std::string& name, const std::string& password);
// "SEARCH " + the level as one digit.
std::string SearchLine(int level);
// "REGISTER " + name ";" md5(password) ";" mail ";" reply ";" language.
std::string RegisterLine(const std::string& name, const std::string& password, const std::string& mailLowerCase,
                         const std::string& mailReply, const std::string& language);

// ";" and "|" cut the server's lines into fields: a user name must not hold them.
bool HoldsLineSeparator(const std::string& name);
