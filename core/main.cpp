#include "core/Program.h"

#include <QApplication>

int main(int, char**)
{
    // The game reads neither its arguments nor the environment: Qt gets the
    // program's name only.
    static char name[] = "Brimfall";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    QApplication app(count, arguments);

    platform::SingleInstance instance; // held until the program ends
    std::unique_ptr<GameWindows> windows = StartProgram(instance);
    if (!windows)
        return 0;
    return app.exec();
}
