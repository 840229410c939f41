// Processor load of the online window waiting in its lobby, on the real
// clock against the scripted game server on loopback ("GAMES" every 4 s).
// Target: under 0.1 % of one core. The counter cpu_percent is the
// processor time over the wall time; BM_BarePollTimer gives the share of a
// bare 250 ms timer on the same machine for comparison.
#include "common/Config.h"
#include "common/MainWindowLink.h"
#include "common/Session.h"
#include "online/OnlineForm.h"
#include "online/WhosOnlineForm.h"
#include "platform/Clock.h"
#include "platform/RealClock.h"
#include "platform/Registry.h"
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

void BM_OnlineWindowWaitingInTheLobby(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string base = QFile::encodeName(folder.path()).toStdString() + "/";
    const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/";
    writeBytes(base + "program/lang/English.lng", readBytes(source + "English.lng"));
    writeBytes(base + "data/Settings.dat", recordBytes({"1", "1", "1", "0", "1", "0", "0", "English"}));
    platform::Registry registry(folder.path() + "/registry.ini");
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
    } services(registry, real);
    {
        support::ScriptedGameServer game(GetVersionInt());
        game.accounts["alice"] = {"secret", false};
        writeBytes(base + "program/Brimfall.ini", "[General]\nGameServerHost=" + game.server.address() + "\n");
        session() = Session{base + "program/", base + "data/", "English"};
        LoadConfig(session().ProgramFolder);
        game.sendGamesEvery(4000);
        NoMainWindow main;
        TWhosOnline whosOnline;
        TOnline* online = OpenOnlineWindow({&main, nullptr, nullptr, &whosOnline});
        if (!online || !waitFor([&] { return online->LoginPanel->isVisible(); }, 5000)) {
            state.SkipWithError("no log-in panel");
            delete online;
            return;
        }
        online->LoginPanel->Username->setText("alice");
        online->LoginPanel->Password->setText("secret");
        online->Button13Click();
        if (!waitFor([&] { return online->Lobby.Shown(); }, 5000)) {
            state.SkipWithError("no lobby");
            delete online;
            return;
        }
        double cpu = 0, wall = 0;
        for (auto _ : state) {
            const double c0 = processCpuMs();
            const uint32_t t0 = real.tickCount();
            real.delay(12000); // three "GAMES" lines, 48 polls
            cpu += processCpuMs() - c0;
            wall += double(real.tickCount() - t0);
        }
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["lobby_alive"] = online->Lobby.Shown() ? 1 : 0;
        delete online;
    }
}
BENCHMARK(BM_OnlineWindowWaitingInTheLobby)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
