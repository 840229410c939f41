#pragma once
// A game server that speaks the online window's protocol, on loopback, for
// the tests and to run by hand (fake_game_server): it greets with its
// version, answers "GET Info" with the news, the players online and the
// waiting counts, checks log-ins against its accounts, counts searches,
// lists who is online, sends its last line again on "REPEAT", and sends
// "GAMES" on a schedule. With pairing on it also plays the matchmaker and
// passes the match lines between two paired clients. The raw server stays
// reachable for hostile lines, closes and resets.
#include "tests/support/FakeGameServer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace support {

class ScriptedGameServer {
public:
    explicit ScriptedGameServer(int32_t version);
    ~ScriptedGameServer();
    ScriptedGameServer(const ScriptedGameServer&) = delete;
    ScriptedGameServer& operator=(const ScriptedGameServer&) = delete;

    FakeGameServer server;

    struct Account {
        std::string password;
        bool banned = false;
    };
    std::map<std::string, Account> accounts;
    std::string news = "Welcome to Brimfall Online! See www.morvino.example for the rules.";
    std::vector<std::string> playersOnline;
    // Players waiting at levels 1 to 9, besides the searches of clients.
    std::array<int, 9> waiting {};
    // Whether lines are answered at all (false: only recorded).
    bool answering = true;
    // Runs first for every line; true when it has answered the line itself.
    std::function<bool(int client, const std::string& line)> before;

    // Two clients that search the same level are paired: each gets "START "
    // level ";" the other's name ";" the piece digits. Once both have sent
    // "READY" both get "READY". Every other line of a paired client but
    // "REPEAT" goes to its opponent; "QUIT" and "LOOSE" end the pair after
    // they went, and so does a closed connection (its opponent gets "QUIT").
    bool pairing = false;
    // The piece digits of "START"; empty: 2048 drawn ones.
    std::string pieceDigits;
    // The client paired with this one; -1 while it is not paired.
    int opponent(int client) const;

    // Sends a line and remembers it for the client's "REPEAT".
    void say(int client, const std::string& line);
    // The "GAMES" line with the counts as they are now.
    std::string gamesLine() const;
    // "GAMES" to every open client now, and then every ms on the program's clock.
    void sendGamesEvery(uint32_t ms);
    void sendGamesToAll();
    // The level a client searches; 0 while it does not.
    int searching(int client) const;

private:
    void answer(int client, const std::string& line);
    void pairSearchers(int level);
    // The line of a paired client: true when it went to its opponent.
    bool passOn(int client, const std::string& line);
    void unpair(int client);

    std::map<int, std::string> lastSaid_;
    std::map<int, int> searching_;
    std::map<int, std::string> names_;
    std::map<int, int> pairs_;
    std::set<int> ready_;
};

} // namespace support
