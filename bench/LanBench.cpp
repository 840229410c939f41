// The local-network match. Targets: a match that runs untouched uses under
// 0.5 % of one core between its Ticks on each side (real clock, both sides
// in this process over loopback); a flood of 10,000 lines from a peer is
// worked off within the connection's caps; the host hands a line to the
// match in under 1 ms of main-thread time.
#include "common/LineConnection.h"
#include "common/MainWindowLink.h"
#include "common/Session.h"
#include "common/SettingsFile.h"
#include "lan/MatchServer.h"
#include "lan/NetworkGame.h"
#include "platform/Errors.h"
#include "platform/RealClock.h"
#include "tests/support/Support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double residentMiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct NoMainWindow : MainWindowLink {
    QWidget window;
    void ShowMainWindow() override {}
    void SwitchToInGameTrack() override {}
    QWidget* MainWindow() override { return &window; }
};

// The settings file that the match windows read when they are made.
struct SettingsFolder {
    QTemporaryDir data;
    SettingsFolder()
    {
        session().UserDataFolder = data.path().toStdString() + "/";
        WriteSettings(session().UserDataFolder, DefaultSettings());
    }
};

// A host and a guest match window joined over loopback and running.
struct RunningMatch {
    SettingsFolder settings;
    NoMainWindow main;
    LanEndpoint endpoint{freePort(), true};
    TNetworkGame host{main, endpoint};
    TNetworkGame guest{main, endpoint};

    RunningMatch()
    {
        host.Match.Level = 1;
        host.Match.HostFor("127.0.0.1");
        auto link = std::make_unique<LineConnection>();
        link->Host = "127.0.0.1";
        link->Port = endpoint.Port;
        link->Connect(5000);
        guest.Match.Adopt(std::move(link));
        platform::WaitUntil([this] { return host.Match.Started() && guest.Match.Started(); }, 5000);
        host.show();
        guest.show();
    }
};

void BM_MatchBetweenTicks(benchmark::State& state)
{
    platform::RealClock real;
    platform::setClock(&real);
    double cpu = 0, wall = 0;
    {
        RunningMatch match;
        if (!match.host.Match.Started() || !match.guest.Match.Started())
            state.SkipWithError("the match did not start");
        for (auto _ : state) {
            const double c0 = processCpuMs();
            const uint32_t t0 = real.tickCount();
            real.delay(6000); // four Ticks at level 1, three height reports, 24 polls
            cpu += processCpuMs() - c0;
            wall += double(real.tickCount() - t0);
        }
        match.host.Match.Well.StopPlay();
        match.guest.Match.Well.StopPlay();
    }
    state.counters["cpu_percent_both_sides"] = 100.0 * cpu / wall;
    state.counters["cpu_percent_each_side"] = 50.0 * cpu / wall;
    platform::setClock(&support::clock());
}
BENCHMARK(BM_MatchBetweenTicks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string flood(int lines)
{
    std::string all;
    for (int i = 0; i < lines; ++i)
        all += "HEIGHT 5\r\n";
    return all;
}

// The host takes 10,000 lines at once: each is handed to the match as an
// event of its own; reported: main-thread time per line and memory growth.
void BM_HostWorksOffAFlood(benchmark::State& state)
{
    double perLineUs = 0, growth = 0;
    size_t largestPending = 0;
    for (auto _ : state) {
        NoMainWindow main;
        LanEndpoint endpoint{freePort(), true};
        MatchServer server(endpoint, "127.0.0.1");
        int handed = 0;
        server.MakeStartLine = [] { return std::string("We are playing on level 1;0"); };
        server.OnLine = [&](const std::string&) { ++handed; };
        server.Listen();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, endpoint.Port);
        support::clock().pumpUntil([&] { return server.OpponentAccepted(); });
        const double before = residentMiB();
        const std::string lines = flood(10000);
        peer.write(lines.data(), qint64(lines.size()));
        peer.flush();
        const double c0 = processCpuMs();
        support::clock().pumpUntil([&] {
            largestPending = std::max(largestPending, server.Pending());
            return handed == 10000;
        }, 20000);
        perLineUs = 1000.0 * (processCpuMs() - c0) / 10000.0;
        growth = residentMiB() - before;
        if (handed != 10000)
            state.SkipWithError("not every line was handed on");
    }
    state.counters["main_thread_us_per_line"] = perLineUs;
    state.counters["largest_pending_bytes"] = double(largestPending);
    state.counters["resident_growth_MiB"] = growth;
}
BENCHMARK(BM_HostWorksOffAFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// The guest reads one line per poll: a flood waits in its connection, which
// keeps at most its cap; more than that gives the link up instead of growing.
void BM_GuestHoldsAFloodWithinItsCap(benchmark::State& state)
{
    size_t floodPending = 0, largestPending = 0;
    bool givenUp = false;
    for (auto _ : state) {
        QTcpServer host;
        host.listen(QHostAddress::LocalHost, 0);
        LineConnection link;
        link.Host = "127.0.0.1";
        link.Port = host.serverPort();
        link.Connect(5000);
        support::clock().pumpUntil([&] { return host.hasPendingConnections(); });
        QTcpSocket* peer = host.nextPendingConnection();
        const std::string lines = flood(10000);
        peer->write(lines.data(), qint64(lines.size()));
        support::clock().pumpUntil([&] { return link.Pending() >= lines.size(); }, 5000);
        floodPending = link.Pending();
        const std::string more(2 * LineConnection::MaxPending, 'x');
        peer->write(more.data(), qint64(more.size()));
        support::clock().pumpUntil([&] {
            largestPending = std::max(largestPending, link.Pending());
            return peer->bytesToWrite() == 0;
        }, 10000);
        try {
            std::string line;
            while (link.TakeLine(line)) {
            }
        } catch (const platform::NetError&) {
            givenUp = true;
        }
    }
    state.counters["flood_pending_bytes"] = double(floodPending);
    state.counters["largest_pending_bytes"] = double(largestPending);
    state.counters["cap_bytes"] = double(LineConnection::MaxPending);
    state.counters["given_up_past_the_cap"] = givenUp ? 1 : 0;
}
BENCHMARK(BM_GuestHoldsAFloodWithinItsCap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
