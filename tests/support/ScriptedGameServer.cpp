#include "tests/support/ScriptedGameServer.h"

#include "tolvex/Tolvex.h"

namespace support {

ScriptedGameServer::ScriptedGameServer(int32_t version)
{
    server.greeting = "Current version is " + std::to_string(version);
    server.onLine = [this](int client, const std::string& line) {
        if (before && before(client, line))
            return;
        if (answering)
            answer(client, line);
    };
    server.onDisconnect = [this](int client) {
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
    lastSaid_[client] = line;
    server.sendLine(client, line);
}

std::string ScriptedGameServer::gamesLine() const
{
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
        else
            say(client, "LOGIN CORRECT");
    } else if (line.rfind("SEARCH ", 0) == 0) {
        const std::string level = line.substr(7);
        if (level.size() == 1 && level[0] >= '1' && level[0] <= '9') {
            searching_[client] = level[0] - '0';
            sendGamesToAll();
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
