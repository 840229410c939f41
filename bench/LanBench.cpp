// The local-network match. Targets: a match that runs untouched uses under
// 0.5 % of one core between its Ticks on each side (real clock, both sides
// in this process over loopback); a flood of 10,000 lines from a peer is
// worked off within the connection's caps; the host hands a line to the
// match in under 1 ms of main-thread time; 1 MiB of short or empty lines is
// worked off in well under a second of main-thread time, never holding the
// main thread for more than a few milliseconds at a time; 3000
// connect-then-close cycles against a hosting lobby leave no connection
// behind and do not grow its memory.
#include "common/net/LineConnection.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "lan/lobby/LanLobbySession.h"
#include "lan/match/MatchServer.h"
#include "lan/NetworkGame.h"
#include "platform/core/Errors.h"
#include "platform/core/NetModule.h"
#include "platform/core/RealClock.h"
#include "tests/support/Support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

// 1 MiB (less one line, within the pending cap) of short or empty lines at
// once: the host works them off. Reported: main-thread time for the whole
// flood, and the longest stretch of main-thread time between two turns of
// the event loop.
void BM_HostWorksOffAMiBOfLines(benchmark::State& state)
{
    const std::string line = state.range(0) ? "x\r\n" : "\r\n";
    const size_t count = (LineConnection::MaxPending - line.size()) / line.size();
    const size_t nonEmpty = line.size() > 2 ? count : 0;
    double cpuMs = 0, longestMs = 0;
    for (auto _ : state) {
        LanEndpoint endpoint{freePort(), true};
        MatchServer server(endpoint, "127.0.0.1");
        size_t handed = 0;
        bool last = false;
        server.MakeStartLine = [] { return std::string("We are playing on level 1;0"); };
        server.OnLine = [&](const std::string& l) {
            ++handed;
            last = last || l == "END";
        };
        server.Listen();
        std::string flood;
        flood.reserve(count * line.size() + 5);
        for (size_t i = 0; i < count; ++i)
            flood += line;
        flood += "END\r\n";
        // The peer writes from a thread of its own, as another program
        // would: only the host's work falls on this thread.
        std::atomic<bool> connected{false}, go{false}, done{false};
        std::thread peer([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(endpoint.Port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
            while (!go)
                std::this_thread::yield();
            for (size_t sent = 0; sent < flood.size();) {
                const ssize_t n = ::write(fd, flood.data() + sent, flood.size() - sent);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(fd);
        });
        support::clock().pumpUntil([&] { return server.OpponentAccepted(); });
        // A posted event that posts itself again marks each turn of the
        // event loop; the gaps are measured in this thread's processor
        // time, so that other programs on the machine do not count.
        QObject marker;
        double lastTurn = 0;
        bool marking = true;
        std::function<void()> mark = [&] {
            const double now = threadCpuMs();
            longestMs = std::max(longestMs, now - lastTurn);
            lastTurn = now;
            if (marking)
                QMetaObject::invokeMethod(&marker, mark, Qt::QueuedConnection);
        };
        const double c0 = threadCpuMs();
        lastTurn = c0;
        QMetaObject::invokeMethod(&marker, mark, Qt::QueuedConnection);
        go = true;
        support::clock().pumpUntil([&] { return last; }, 600000);
        marking = false;
        cpuMs = threadCpuMs() - c0;
        done = true;
        peer.join();
        if (!last || handed != nonEmpty + 1)
            state.SkipWithError("not every line was handed on");
    }
    state.counters["lines"] = double(count);
    state.counters["main_thread_ms"] = cpuMs;
    state.counters["longest_stretch_ms"] = longestMs;
}
BENCHMARK(BM_HostWorksOffAMiBOfLines)->ArgName("short")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// 3000 peers connect to a hosting lobby, take its greeting and close. What
// is left afterwards: the lobby's connection objects and sockets, and the
// resident memory that the cycles added.
void BM_LobbyConnectCloseCycles(benchmark::State& state)
{
    constexpr int Cycles = 3000;
    double growth = 0, sockets = 0, connections = 0;
    for (auto _ : state) {
        SettingsFolder settings;
        LanLobbySession lobby;
        lobby.Endpoint = LanEndpoint{freePort(), true};
        support::dialogs().type("1");
        lobby.HostGame();
        if (!lobby.Listening())
            state.SkipWithError("the lobby does not listen");
        auto cycle = [&] {
            QTcpSocket peer;
            peer.connectToHost(QHostAddress::LocalHost, lobby.Endpoint.Port);
            std::string heard;
            support::clock().pumpUntil([&] {
                heard += peer.readAll().toStdString();
                return heard.size() >= 31;
            });
            peer.disconnectFromHost();
            support::clock().pumpUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; });
        };
        for (int i = 0; i < 100; ++i) // the allocator's first growth is not counted
            cycle();
        support::clock().waitUntil([] { return false; }, 100);
        const double before = residentMiB();
        for (int i = 0; i < Cycles; ++i)
            cycle();
        support::clock().waitUntil([] { return false; }, 100);
        growth = residentMiB() - before;
        sockets = double(net::Network().LiveSockets());
        connections = double(lobby.LiveConnections());
    }
    state.counters["cycles"] = Cycles;
    state.counters["resident_growth_MiB"] = growth;
    state.counters["sockets_left"] = sockets;
    state.counters["connections_left"] = connections;
}
BENCHMARK(BM_LobbyConnectCloseCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
