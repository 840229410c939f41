// The main of the benchmarks: a headless application on the fakes of the
// tests, so nothing plays, opens or waits for a person.
#include "platform/Application.h"
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/NetModule.h"
#include "tests/support/Support.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::loadFonts();
    platform::setClock(&support::clock());
    platform::setAudio(&support::audio());
    platform::setDialogs(&support::dialogs());
    net::UseModuleFolder(BRIMFALL_DIST_DIR "/");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
