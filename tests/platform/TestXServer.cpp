/*
 * Starts an Xvfb server on a display it picks itself, reads that display's number, connects to it
 * through xcb, wraps the connection in a RandrScreen and records the id of the switched output.
 * Every later query and change reads a fresh layout through that wrapper. addMode and removeMode
 * also use the recorded output id, so start must succeed before either is called. stop closes the
 * wrapper, then the connection, then the server process, and the destructor calls stop.
 */
#include "tests/platform/TestXServer.h"

#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>

using namespace platform::screen;

namespace {

constexpr int kStartMs = 15000;

} // namespace

QProcessEnvironment x11ClientEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forces Qt's xcb platform onto the given display and drops the session's Wayland markers, so
    // nothing in the child points it at a Wayland session.
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("XDG_SESSION_TYPE");
    // Under the sanitizers: the keyboard library of Qt's X11 platform
    // hands strndup a name without an end byte, which is allowed but
    // which the strict string checks take for an overflow.
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    return environment;
}

TestXServer::~TestXServer() { stop(); }

bool TestXServer::installed() { return !QStandardPaths::findExecutable("Xvfb").isEmpty(); }

bool TestXServer::start(int width, int height, const QStringList& extra)
{
    // The server goes with the test, even when the test dies.
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // It picks a free display and tells its number on standard output.
    QStringList arguments{"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height),
                          "-nolisten", "tcp"};
    xvfb_.start("Xvfb", arguments + extra);
    // Each wait here and below is bounded by kStartMs, 15 s.
    if (!xvfb_.waitForStarted(kStartMs)) {
        error_ = "Xvfb does not start: " + xvfb_.errorString();
        return false;
    }
    // The display number may arrive in pieces, so the loop waits for a whole line before reading
    // it.
    while (!xvfb_.canReadLine())
        if (!xvfb_.waitForReadyRead(kStartMs)) {
            error_ = "Xvfb names no display: " + QString::fromLocal8Bit(xvfb_.readAllStandardError());
            return false;
        }
    // A line such as "1\n" becomes ":1".
    display_ = ":" + QString::fromLatin1(xvfb_.readLine()).trimmed();
    connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        error_ = "no connection to " + display_;
        return false;
    }
    randr_ = std::make_unique<RandrScreen>(connection_, linkedRandrApi(), 0);
    // output_ stays 0 when there is no switched output, and addMode then returns 0.
    if (std::optional<Layout> now = layout())
        if (const Output* output = switchedOutput(*now))
            output_ = output->id;
    return true;
}

void TestXServer::stop()
{
    // randr_ was built over connection_, so it is dropped before the connection closes.
    randr_.reset();
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    // SIGTERM first, then SIGKILL if the server is still running after 5 s.
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
    }
}

std::optional<Layout> TestXServer::layout()
{
    // nullopt before start or after stop, which pictureSize and screenSize turn into an empty
    // QSize.
    return randr_ ? randr_->read() : std::nullopt;
}

QSize TestXServer::pictureSize()
{
    std::optional<Layout> now = layout();
    const Output* output = now ? switchedOutput(*now) : nullptr;
    if (!output)
        return {};
    const Crtc* crtc = now->crtc(output->crtc);
    return {crtc->width, crtc->height};
}

QSize TestXServer::screenSize()
{
    std::optional<Layout> now = layout();
    return now ? QSize(now->screenWidth, now->screenHeight) : QSize();
}

uint32_t TestXServer::addMode(int width, int height)
{
    if (!connection_ || output_ == 0)
        return 0;
    // The counter is shared by every server in the process, so names stay unique: 800x560-1, then
    // 960x600-2.
    static int made = 0;
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(++made);
    xcb_randr_mode_info_t info{};
    info.width = uint16_t(width);
    info.height = uint16_t(height);
    // Timings for an 800 x 560 mode: htotal 960 and vtotal 590, so dot_clock = 60 * 960 * 590 =
    // 33,984,000, which is a 60 Hz refresh.
    info.hsync_start = uint16_t(width + 16);
    info.hsync_end = uint16_t(width + 80);
    info.htotal = uint16_t(width + 160);
    info.vsync_start = uint16_t(height + 3);
    info.vsync_end = uint16_t(height + 6);
    info.vtotal = uint16_t(height + 30);
    info.dot_clock = 60u * info.htotal * info.vtotal;
    info.name_len = uint16_t(name.size());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_randr_create_mode_reply_t* made_ = xcb_randr_create_mode_reply(
        connection_, xcb_randr_create_mode(connection_, screen->root, info, uint32_t(name.size()), name.data()),
        nullptr);
    if (!made_)
        return 0;
    const uint32_t mode = made_->mode;
    std::free(made_);
    // If listing the mode on the output fails, the mode still exists on the server, but the call
    // returns 0.
    xcb_generic_error_t* error = xcb_request_check(connection_, xcb_randr_add_output_mode_checked(connection_, output_, mode));
    std::free(error);
    return error ? 0 : mode;
}

bool TestXServer::setMode(uint32_t mode)
{
    // The grab spans both the read of the layout and the change made from it.
    ServerGrab grab(connection_);
    std::optional<Layout> now = layout();
    std::optional<Setting> target = now ? switchedSetting(*now, mode) : std::nullopt;
    return target && randr_->change(*now, *target);
}

bool TestXServer::removeMode(uint32_t mode)
{
    // Both requests are sent and checked even when the first fails; the result is true only when
    // the mode is both unlisted and destroyed.
    xcb_generic_error_t* unlisted = xcb_request_check(connection_, xcb_randr_delete_output_mode_checked(connection_, output_, mode));
    xcb_generic_error_t* destroyed = xcb_request_check(connection_, xcb_randr_destroy_mode_checked(connection_, mode));
    const bool done = !unlisted && !destroyed;
    std::free(unlisted);
    std::free(destroyed);
    return done;
}

bool TestXServer::switchOff()
{
    std::optional<Layout> now = layout();
    std::optional<Setting> current = now ? currentSetting(*now) : std::nullopt;
    if (!current)
        return false;
    // Keeps the current setting's other fields, but with mode 0 and no outputs, so the CRTC shows
    // nothing.
    Setting off = *current;
    off.mode = 0;
    off.outputs.clear();
    return randr_->change(*now, off);
}
