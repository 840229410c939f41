#include "platform/core/AppLifetime.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {
namespace {
std::string g_title = "Brimfall";
bool g_terminated = false;
} // namespace

void setApplicationTitle(const std::string& title1252) { g_title = title1252; }
const std::string& applicationTitle() { return g_title; }

void terminateApplication()
{
    g_terminated = true;
    // Leaves every running event loop, nested waits and modal boxes included.
    QCoreApplication::exit(0);
}

bool applicationTerminated() { return g_terminated; }
void resetTerminated()
{
    if (!g_terminated)
        return;
    g_terminated = false;
    // QCoreApplication::exit leaves Qt's quit flag set, and every later event
    // loop would end at once; the application's own loop clears it when it
    // ends, so run it once and leave it straight away.
    if (QCoreApplication::instance()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

} // namespace platform
