// The record of an installation is read at every start of the game and of
// Updater, so the largest one it accepts (4 MiB) must be settled or refused
// in well under a second. Measured: parsing a record of as many folders as
// files, each folder holding one, and settling a record of that size whose
// files are gone or lie in one folder of the program folder.
#include "common/install/InstallRecovery.h"
#include "tests/support/LargeInstallRecord.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

void BM_ParseLargestRecord(benchmark::State& state)
{
    const std::string bytes = LargeInstallRecord(kMaxJournalBytes, true);
    for (auto _ : state) {
        std::optional<InstallRecord> record = ParseRecord(bytes);
        if (!record)
            state.SkipWithError("the record was refused");
        benchmark::DoNotOptimize(record);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ParseLargestRecord)->Unit(benchmark::kMillisecond);

// The whole recovery at a start: lock, read, check, undo, remove the record.
void BM_SettleLargestRecord(benchmark::State& state)
{
    const bool manyFolders = state.range(0) != 0;
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/program/";
    std::filesystem::create_directories(folder + "Sounds");
    const std::string bytes = LargeInstallRecord(kMaxJournalBytes, manyFolders);
    for (auto _ : state) {
        state.PauseTiming();
        writeBytes(folder + kInstallJournalName, bytes);
        state.ResumeTiming();
        if (RecoverInstallation(folder).outcome != Recovery::RolledBack)
            state.SkipWithError("the record was not settled");
    }
}
BENCHMARK(BM_SettleLargestRecord)->Arg(1)->Arg(0)->ArgName("manyFolders")->Unit(benchmark::kMillisecond);

} // namespace
