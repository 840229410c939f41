// The scripted game server, to try the game by hand: it listens on
// 127.0.0.1 (the port the system gives, printed at start), knows the
// accounts alice/secret and bob/secret (carol is banned), sends "GAMES"
// every 4 s, and pairs two players who search the same level for a match.
// Argument: the version it announces (default 100).
#include "tests/support/ScriptedGameServer.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int32_t version = argc > 1 ? std::atoi(argv[1]) : 100;
    support::ScriptedGameServer game(version);
    game.accounts["alice"] = {"secret", false};
    game.accounts["bob"] = {"secret", false};
    game.accounts["carol"] = {"secret", true};
    game.playersOnline = {"bob", "alice", "Zed", "carol"};
    game.waiting = {0, 2, 0, 1, 0, 0, 0, 0, 3};
    game.pairing = true;
    game.server.onConnect = [&game](int client) {
        std::printf("client %d connected\n", client);
        std::fflush(stdout);
    };
    const auto answer = game.server.onLine;
    game.server.onLine = [answer](int client, const std::string& line) {
        std::printf("client %d: %s\n", client, line.c_str());
        std::fflush(stdout);
        answer(client, line);
    };
    game.sendGamesEvery(4000);
    std::printf("listening on %s\n", game.server.address().c_str());
    std::fflush(stdout);
    return app.exec();
}
