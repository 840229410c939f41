#pragma once
// An X server of the test's own (Xvfb on a free display) and the test's own
// connection to it, which stays open: the modes the test adds through RandR
// live as long as it does.
#include "platform/screen/RandrScreen.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <memory>
#include <optional>

// The test's own environment for a program that shows its windows on that
// display through Qt's X11 platform.
QProcessEnvironment x11ClientEnvironment(const QString& display);

class TestXServer {
public:
    TestXServer() = default;
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    static bool installed();
    // One screen of that size at depth 24; extra arguments go to Xvfb.
    // False (with the reason in error()) when it does not come up.
    bool start(int width, int height, const QStringList& extra = {});
    void stop();
    QString display() const { return display_; }
    QString error() const { return error_; }

    std::optional<platform::screen::Layout> layout();
    // The switched output's picture and the screen's size, (0, 0) when none.
    QSize pictureSize();
    QSize screenSize();
    // A mode of that size, made and listed on the switched output; 0 on failure.
    uint32_t addMode(int width, int height);
    bool setMode(uint32_t mode);
    bool removeMode(uint32_t mode);
    // The switched output's CRTC shows nothing any more.
    bool switchOff();

private:
    QProcess xvfb_;
    QString display_;
    QString error_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<platform::screen::RandrScreen> randr_;
    uint32_t output_ = 0;
};
