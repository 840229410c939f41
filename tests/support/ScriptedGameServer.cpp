/*
 * Drives the raw FakeGameServer through its line and disconnect callbacks. Each line goes first to
 * the test's before hook, then, with pairing on, to passOn, and last to answer, which replies to
 * the lobby commands. Searches are kept per client and added to the fixed waiting counts in each
 * GAMES line. With pairing on, two clients searching one level are matched, both get START with
 * the same piece digits, and their lines pass to each other until QUIT, LOOSE or a close ends the
 * pair. Each line sent through say is kept for REPEAT.
 */
#include "tests/support/ScriptedGameServer.h"

#include "tolvex/Tolvex.h"

#include <random>

namespace support {

ScriptedGameServer::ScriptedGameServer(int32_t version)
{
    server.greeting = "Current version is " + std::to_string(version);
    server.onLine = [this](int client, const std::string& line) {
        if (before && before(client, line))
            return;
        // passOn returns false for an unpaired client and for REPEAT, so those lines reach answer.
        if (pairing && passOn(client, line))
            return;
        if (answering)
            answer(client, line);
    };
    server.onDisconnect = [this](int client) {
        // A closed client's opponent gets QUIT, and everyone gets new counts if it was searching.
        const int other = opponent(client);
        if (other >= 0) {
            unpair(client);
            say(other, "QUIT");
        }
        if (searching_.erase(client) != 0)
            sendGamesToAll();
    };
}

ScriptedGameServer::~ScriptedGameServer()
{
    // The raw server closes its clients as it goes; nothing here hears of it.
    server.onLine = nullptr;
    server.onDisconnect = nullptr;
    server.onConnect = nullptr;
}

void ScriptedGameServer::say(int client, const std::string& line)
{
    // Only the last line per client is kept; REPEAT resends it with sendLine, so repeating does
    // not replace it.
    lastSaid_[client] = line;
    server.sendLine(client, line);
}

std::string ScriptedGameServer::gamesLine() const
{
    // For example, waiting {0,2,0,…} plus one client searching level 2 gives "GAMES
    // 0,3,0,0,0,0,0,0,0".
    std::array<int, 9> counts = waiting;
    for (const auto& [client, level] : searching_)
        if (level >= 1 && level <= 9)
            ++counts[size_t(level - 1)];
    std::string line = "GAMES ";
    for (size_t i = 0; i < counts.size(); ++i)
        line += (i ? "," : "") + std::to_string(counts[i]);
    return line;
}

void ScriptedGameServer::sendGamesToAll()
{
    for (int client = 0; client < server.clientCount(); ++client)
        if (server.isOpen(client))
            say(client, gamesLine());
}

void ScriptedGameServer::sendGamesEvery(uint32_t ms)
{
    sendGamesToAll();
    server.every(ms, [this] { sendGamesToAll(); });
}

int ScriptedGameServer::searching(int client) const
{
    auto it = searching_.find(client);
    return it == searching_.end() ? 0 : it->second;
}

void ScriptedGameServer::answer(int client, const std::string& line)
{
    if (line == "GET Info") {
        say(client, "NEWS " + news);
        say(client, "PLAYERONLINE " + std::to_string(playersOnline.size()));
        say(client, gamesLine());
    } else if (line.rfind("LOGIN ", 0) == 0) {
        // "LOGIN name;digest" is checked against md5 of the stored password; without a ';' the
        // digest is empty. A banned player with a wrong digest gets LOGIN INCORRECT, because the
        // digest is checked first.
        const std::string fields = line.substr(6);
        const size_t separator = fields.find(';');
        const std::string name = fields.substr(0, separator);
        const std::string digest = separator == std::string::npos ? "" : fields.substr(separator + 1);
        auto account = accounts.find(name);
        if (account == accounts.end())
            say(client, "USERNAME INCORRECT");
        else if (md5(account->second.password) != digest)
            say(client, "LOGIN INCORRECT");
        else if (account->second.banned)
            say(client, "USER BANNED");
        else {
            // Only a successful log-in stores a name; START gives an empty name for a client that
            // never logged in.
            names_[client] = name;
            say(client, "LOGIN CORRECT");
        }
    } else if (line.rfind("SEARCH ", 0) == 0) {
        const std::string level = line.substr(7);
        // Only one digit from 1 to 9 counts; any other level is ignored with no reply.
        if (level.size() == 1 && level[0] >= '1' && level[0] <= '9') {
            // A new SEARCH replaces the client's earlier level.
            searching_[client] = level[0] - '0';
            sendGamesToAll();
            if (pairing)
                pairSearchers(level[0] - '0');
        }
    } else if (line == "STOP SEARCH") {
        if (searching_.erase(client) != 0)
            sendGamesToAll();
    } else if (line == "WHOS ONLINE") {
        std::string names;
        for (const std::string& name : playersOnline)
            names += name + ";";
        say(client, "WHOS ONLINE " + names);
    } else if (line == "REPEAT") {
        auto last = lastSaid_.find(client);
        if (last != lastSaid_.end())
            server.sendLine(client, last->second);
    }
}

} // namespace support

namespace support {

int ScriptedGameServer::opponent(int client) const
{
    auto it = pairs_.find(client);
    return it == pairs_.end() ? -1 : it->second;
}

void ScriptedGameServer::pairSearchers(int level)
{
    std::vector<int> searchers;
    // searching_ is ordered by client number, so the two lowest open, unpaired searchers are
    // matched.
    for (const auto& [client, searched] : searching_)
        if (searched == level && opponent(client) < 0 && server.isOpen(client))
            searchers.push_back(client);
    if (searchers.size() < 2)
        return;
    const int a = searchers[0], b = searchers[1];
    searching_.erase(a);
    searching_.erase(b);
    pairs_[a] = b;
    pairs_[b] = a;
    // Clearing ready_ makes a READY sent before this match count for nothing.
    ready_.erase(a);
    ready_.erase(b);
    std::string digits = pieceDigits;
    if (digits.empty()) {
        // Drawn digits run from 0 to 6 and are drawn anew for each match; both clients get the
        // same string.
        std::mt19937 random {std::random_device {}()};
        for (int i = 0; i < 2048; ++i)
            digits += char('0' + random() % 7);
    }
    const std::string start = "START " + std::to_string(level) + ";";
    say(a, start + names_[b] + ";" + digits);
    say(b, start + names_[a] + ";" + digits);
    // Both players have left the search, so the counts go out again.
    sendGamesToAll();
}

bool ScriptedGameServer::passOn(int client, const std::string& line)
{
    const int other = opponent(client);
    if (other < 0 || line == "REPEAT")
        return false;
    if (line == "READY") {
        ready_.insert(client);
        // READY is never passed on; when the second player sends it, both get READY at once.
        if (ready_.count(other) != 0) {
            say(client, "READY");
            say(other, "READY");
        }
        return true;
    }
    // The line reaches the opponent before unpair, so it still sees the QUIT or LOOSE.
    say(other, line);
    if (line.rfind("QUIT", 0) == 0 || line.rfind("LOOSE", 0) == 0)
        unpair(client);
    return true;
}

// Clears both sides of the pair; for an unpaired client it only drops that client's READY.
void ScriptedGameServer::unpair(int client)
{
    const int other = opponent(client);
    pairs_.erase(client);
    ready_.erase(client);
    if (other >= 0) {
        pairs_.erase(other);
        ready_.erase(other);
    }
}

} // namespace support
