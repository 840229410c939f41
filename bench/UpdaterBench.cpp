// Updater's download of a 100 MB file from a web server on loopback, on the
// real clock, with a window that shows its progress: the rate at which the
// file reaches the disk (target: at least 100 MB/s), how far the memory
// grows above its size before the download (target: under 50 MB), how often
// the progress bar repaints, and the longest time the event loop went
// without a turn (a 5 ms timer is its pulse).
#include "platform/core/NetModule.h"
#include "platform/core/RealClock.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/Support.h"
#include "updater/session/HttpDownload.h"

#include <QEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

constexpr int64_t kSize = int64_t(100) << 20;

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

void BM_Download100MB(benchmark::State& state)
{
    platform::RealClock real;
    platform::setClock(&real);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.dat";
    support::FakeHttpServer server;
    server.routes["/Brimfall/Updates/big.dat"].generatedSize = kSize;
    std::unique_ptr<net::HttpClient> network = net::Network().CreateHttpClient(true);
    const QUrl address = HttpAddress({"127.0.0.1", server.port()}, "/Brimfall/Updates/big.dat");

    QProgressBar bar;
    bar.resize(441, 25);
    bar.show();
    PaintCounter counter;
    bar.installEventFilter(&counter);

    double seconds = 0, growth = 0, longestGapMs = 0;
    for (auto _ : state) {
        HttpDownload download(*network);
        // The bar follows the bytes received, as in the update window (whose
        // timer ticks every 500 ms; 100 ms here, so a short download shows it).
        platform::Timer progress(100);
        progress.OnTimer = [&] {
            bar.setRange(0, int(std::max<int64_t>(download.Announced(), 1)));
            bar.setValue(int(download.Received()));
        };
        using Clock = std::chrono::steady_clock;
        const double idle = residentMegabytes();
        double peak = idle;
        Clock::time_point lastTick = Clock::now();
        platform::Timer pulse(5);
        pulse.OnTimer = [&] {
            const Clock::time_point now = Clock::now();
            longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
            lastTick = now;
            peak = std::max(peak, residentMegabytes());
        };
        counter.paints = 0;
        progress.setEnabled(true);
        pulse.setEnabled(true);
        const Clock::time_point start = Clock::now();
        download.ToFile(address, path, {int64_t(512) << 20, 30000, false});
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        pulse.setEnabled(false);
        progress.setEnabled(false);
        growth = peak - idle;
        if (std::filesystem::file_size(path) != uint64_t(kSize))
            state.SkipWithError("the file is not whole");
    }
    state.counters["MB_per_s"] = 100.0 / seconds;
    state.counters["memory_growth_MB"] = growth;
    state.counters["progress_repaints"] = counter.paints;
    state.counters["longest_gap_ms"] = longestGapMs;
    platform::setClock(&support::clock());
}
BENCHMARK(BM_Download100MB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
