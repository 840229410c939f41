#include "common/game/Session.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "platform/Application.h"
#include "platform/core/NetModule.h"
#include "platform/RealServices.h"
#include "platform/WhenExposed.h"

#include <QApplication>

int main(int, char**)
{
    // The game reads neither its arguments nor the environment: Qt gets the
    // program's name only.
    static char name[] = "Brimfall";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    platform::noSessionBusLaunch();
    platform::exitQuietlyWithoutDisplay("Brimfall");
    QApplication app(count, arguments);
    platform::endDisplayCheck();
    platform::installRealServices();

    platform::SingleInstance instance; // held until the program ends
    std::unique_ptr<GameWindows> windows = StartProgram(instance);
    if (!windows)
        return 0;
    // The network module opens when the network is first used, not now.
    net::UseModuleFolder(session().ProgramFolder);
    // The sound system opens once the window is on the screen, so that its
    // libraries load after the window shows; the music that the start
    // asked for plays from then on.
    platform::whenFirstExposed(windows->MainForm(), [] { platform::openRealAudio(session().ProgramFolder); });
    return app.exec();
}
