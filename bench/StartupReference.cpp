// The floor for the game's start: the main window's size and font, made the
// way the game makes its windows, and nothing else. tools/bench-startup.sh
// measures the game against it in the same runs.
#include "common/look/FormLook.h"
#include "platform/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int, char**)
{
    // As the game's main(): the program's name only, no session bus, the
    // same message without a display.
    static char name[] = "StartupReference";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    platform::noSessionBusLaunch();
    platform::exitQuietlyWithoutDisplay("StartupReference");
    QApplication app(count, arguments);
    platform::endDisplayCheck();
    platform::loadFonts();

    QWidget window;
    look::setupWindow(&window, "Startup Reference", 400, 600,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QLabel* title = look::makeLabel(&window, "Label1", {8, 64, 385, 89}, 80, 0x0000FF,
                                    Qt::AlignHCenter | Qt::AlignTop, true);
    title->setText("Brimfall");
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(200, 300));
    window.show();
    return app.exec();
}
