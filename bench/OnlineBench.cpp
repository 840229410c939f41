// Processor load of the online window waiting in its lobby and playing a
// match, on the real clock against the scripted game server on loopback
// ("GAMES" every 4 s). Targets: under 0.1 % of one core in the lobby, under
// 0.5 % in a match between its Ticks. The counter cpu_percent is the
// processor time over the wall time; BM_BarePollTimer gives the share of a
// bare 250 ms timer on the same machine for comparison.
#include "common/game/Config.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "online/OnlineForm.h"
#include "online/session/OnlineMatch.h"
#include "online/WhosOnlineForm.h"
#include "platform/core/Clock.h"
#include "platform/core/RealClock.h"
#include "platform/core/Registry.h"
#include "quilmar/Quilmar.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/Support.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

bool waitFor(const std::function<bool()>& done, int realMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < realMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

struct NoMainWindow : MainWindowLink {
    void ShowMainWindow() override {}
    void SwitchToInGameTrack() override {}
    QWidget* MainWindow() override { return nullptr; }
};

// The online window logged in and waiting in its lobby, on the real clock,
// against the scripted server ("GAMES" every 4 s).
struct OnlineInTheLobby {
    QTemporaryDir folder;
    std::string base = QFile::encodeName(folder.path()).toStdString() + "/";
    platform::Registry registry {folder.path() + "/registry.ini"};
    platform::RealClock real;
    struct Services {
        Services(platform::Registry& r, platform::Clock& c)
        {
            platform::setRegistry(&r);
            platform::setClock(&c);
        }
        ~Services()
        {
            platform::setClock(&support::clock());
            platform::setRegistry(nullptr);
        }
    } services {registry, real};
    support::ScriptedGameServer game {GetVersionInt()};
    NoMainWindow main;
    TWhosOnline whosOnline;
    TOnline* online = nullptr;
    std::string error;

    OnlineInTheLobby()
    {
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/";
        writeBytes(base + "program/lang/English.lng", readBytes(source + "English.lng"));
        writeBytes(base + "data/Settings.dat", recordBytes({"1", "1", "1", "0", "1", "0", "0", "English"}));
        game.accounts["alice"] = {"secret", false};
        writeBytes(base + "program/Brimfall.ini", "[General]\nGameServerHost=" + game.server.address() + "\n");
        session() = Session{base + "program/", base + "data/", "English"};
        LoadConfig(session().ProgramFolder);
        game.sendGamesEvery(4000);
        online = OpenOnlineWindow({&main, nullptr, nullptr, &whosOnline});
        if (!online || !waitFor([&] { return online->LoginPanel->isVisible(); }, 5000)) {
            error = "no log-in panel";
            return;
        }
        online->LoginPanel->Username->setText("alice");
        online->LoginPanel->Password->setText("secret");
        online->Button13Click();
        if (!waitFor([&] { return online->Lobby.Shown(); }, 5000))
            error = "no lobby";
    }
    ~OnlineInTheLobby() { delete online; }

    // Processor time over wall time while the program waits ms.
    double loadPercent(uint32_t ms)
    {
        const double c0 = processCpuMs();
        const uint32_t t0 = real.tickCount();
        real.delay(ms);
        return 100.0 * (processCpuMs() - c0) / double(real.tickCount() - t0);
    }
};

void BM_OnlineWindowWaitingInTheLobby(benchmark::State& state)
{
    OnlineInTheLobby lobby;
    if (!lobby.error.empty()) {
        state.SkipWithError(lobby.error.c_str());
        return;
    }
    double load = 0;
    for (auto _ : state)
        load = lobby.loadPercent(12000); // three "GAMES" lines, 48 polls
    state.counters["cpu_percent"] = load;
    state.counters["lobby_alive"] = lobby.online->Lobby.Shown() ? 1 : 0;
}
BENCHMARK(BM_OnlineWindowWaitingInTheLobby)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A running online match between its Ticks: the server plays the opponent
// (it starts the match, is ready at once and reports a height every 2 s).
// Level 1: four Ticks, three height reports of each side and 24 polls in
// 6 s. Target: under 0.5 % of one core.
void BM_OnlineMatchBetweenTicks(benchmark::State& state)
{
    OnlineInTheLobby lobby;
    if (!lobby.error.empty()) {
        state.SkipWithError(lobby.error.c_str());
        return;
    }
    lobby.game.before = [&lobby](int client, const std::string& line) {
        if (line == "SEARCH 1")
            lobby.game.say(client, "START 1;bob;" + std::string(2048, '4'));
        else if (line == "READY")
            lobby.game.say(client, "READY");
        return line == "READY";
    };
    lobby.game.server.every(2000, [&lobby] { lobby.game.say(0, "HEIGHT 17"); });
    lobby.online->Session.LevelButtonsClick(1);
    auto& match = static_cast<OnlineMatch&>(*lobby.online->Session.Match);
    if (!waitFor([&] { return match.Well.Timer1.enabled(); }, 10000)) {
        state.SkipWithError("the match did not start");
        return;
    }
    lobby.online->show();
    double load = 0;
    for (auto _ : state)
        load = lobby.loadPercent(6000);
    state.counters["cpu_percent"] = load;
    state.counters["match_alive"] = match.Well.Timer2.enabled() ? 1 : 0;
    match.Well.StopPlay();
}
BENCHMARK(BM_OnlineMatchBetweenTicks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same wait with only a bare 250 ms timer that does nothing: the part
// of the figure above that any poll at this rate costs on the machine.
void BM_BarePollTimer(benchmark::State& state)
{
    platform::RealClock real;
    platform::setClock(&real);
    double cpu = 0, wall = 0;
    {
        platform::Timer t(250);
        int n = 0;
        t.OnTimer = [&] { ++n; };
        t.setEnabled(true);
        for (auto _ : state) {
            const double c0 = processCpuMs();
            const uint32_t t0 = real.tickCount();
            real.delay(12000);
            cpu += processCpuMs() - c0;
            wall += double(real.tickCount() - t0);
        }
        state.counters["ticks"] = n;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    platform::setClock(&support::clock());
}
BENCHMARK(BM_BarePollTimer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
