#include "platform/Application.h"
#include "platform/RealServices.h"

#include <QApplication>
#include <QLabel>

// Stand-in window until the update program is built. Like the game, it
// reads neither its arguments nor the environment.
int main(int, char**)
{
    static char name[] = "Updater";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    platform::exitQuietlyWithoutDisplay("Updater");
    QApplication app(count, arguments);
    platform::endDisplayCheck();
    platform::installRealServices();
    QLabel window("Updates are not available in this version.");
    window.setWindowTitle("Brimfall Updater");
    window.setAlignment(Qt::AlignCenter);
    window.setTextFormat(Qt::PlainText);
    window.resize(473, 120);
    window.show();
    return app.exec();
}
