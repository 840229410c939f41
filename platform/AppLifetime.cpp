#include "platform/AppLifetime.h"

#include <QCoreApplication>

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
void resetTerminated() { g_terminated = false; }

} // namespace platform
