/*
 * Start-up helpers for the window side. A temporary Qt message handler turns any fatal message
 * during application construction into a short note on stderr and exit code 1. The other helpers
 * load Wine's Tahoma files once, mark a missing session bus, and build the Tahoma font at a pixel
 * size.
 */
#include "platform/Application.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
const char* g_programName = "";
QtMessageHandler g_previousHandler = nullptr;

void fatalWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Non-fatal messages go to the handler that was installed before, or are dropped when there
    // was none.
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s cannot start: it needs an X11 or Wayland display.\n%s\n", g_programName,
                 message.toLocal8Bit().constData());
    // _Exit ends the process at once, without atexit handlers or static destructors, so Qt's own
    // abort never runs.
    std::_Exit(1);
}
} // namespace

void exitQuietlyWithoutDisplay(const char* programName)
{
    g_programName = programName;
    // The previous handler is kept so that endDisplayCheck can put it back.
    g_previousHandler = qInstallMessageHandler(fatalWithoutDisplay);
}

void endDisplayCheck()
{
    qInstallMessageHandler(g_previousHandler);
}

void loadFonts()
{
    static bool done = false;
    // Repeated calls add nothing, so the same font files are never registered twice.
    if (done)
        return;
    done = true;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(file))
            QFontDatabase::addApplicationFont(file);
}

void noSessionBusLaunch()
{
    // "disabled:" is the bus library's own word for a bus that is not there.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

QFont appFont(int pixelHeight, bool bold, bool italic)
{
    QFont font("Tahoma");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace platform
