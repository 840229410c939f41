// Processor load while the program waits, on the real clock: a Delay and a
// running game between its Ticks. Targets: under 2 % of one core in
// Delay(3000); under 1 % for a game at level 1. The counter cpu_percent is
// the processor time over the wall time.
#include "core/engine/SinglePlayerGame.h"
#include "platform/core/RealClock.h"
#include "tests/support/Support.h"

#include <benchmark/benchmark.h>
#include <ctime>

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void BM_Delay3000(benchmark::State& state)
{
    platform::RealClock real;
    platform::setClock(&real);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = processCpuMs();
        const uint32_t t0 = real.tickCount();
        real.delay(3000);
        cpu += processCpuMs() - c0;
        wall += double(real.tickCount() - t0);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    platform::setClock(&support::clock());
}
BENCHMARK(BM_Delay3000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RunningGameBetweenTicks(benchmark::State& state)
{
    platform::RealClock real;
    platform::setClock(&real);
    double cpu = 0, wall = 0;
    {
        RandomSource random;
        SinglePlayerGame game{random};
        game.Button3Click(1, true, 1);
        for (auto _ : state) {
            const double c0 = processCpuMs();
            const uint32_t t0 = real.tickCount();
            real.delay(6000); // four Ticks at level 1
            cpu += processCpuMs() - c0;
            wall += double(real.tickCount() - t0);
        }
        game.Timer1.setEnabled(false);
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    platform::setClock(&support::clock());
}
BENCHMARK(BM_RunningGameBetweenTicks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
