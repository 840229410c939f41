// A stand-in for the game's start on a real X server: the main window's
// rule for a small screen (ChangeDisplayMode over the system's modes, with
// the restore helper of the program folder), then it waits for the test.
//   screen_mode_probe LOCKFOLDER HELPER [pause-before-test | pause-before-apply]
// Holds the single-instance lock in LOCKFOLDER as the game does; HELPER is
// the restore helper's path. Prints
// "height H", "box TEXT" for each box, "applied 0|1", "qt WxH" (the size Qt
// gives its primary screen in device pixels) and "running"; a pause prints
// "paused" and goes on after a line on standard input. Ends normally when
// its standard input closes.
#include "core/MainForm.h"
#include "tests/platform/PrintedBoxes.h"
#include "platform/core/Dialogs.h"
#include "platform/DisplayModes.h"
#include "platform/core/SingleInstance.h"

#include <QApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

// The system's modes, with a pause where the test changes the server.
class PausingModes : public platform::DisplayModes {
public:
    PausingModes(platform::DisplayModes& real, std::string pause) : real_(real), pause_(std::move(pause)) {}
    bool mode(int index, platform::DisplayMode& out) override { return real_.mode(index, out); }
    platform::ModeTestResult test(const platform::DisplayMode& mode) override
    {
        pauseAt("pause-before-test");
        return real_.test(mode);
    }
    void apply(const platform::DisplayMode& mode) override
    {
        pauseAt("pause-before-apply");
        real_.apply(mode);
    }
    int screenHeight() override { return real_.screenHeight(); }
    int colorDepth() override { return real_.colorDepth(); }

private:
    void pauseAt(const char* where)
    {
        if (pause_ != where)
            return;
        pause_.clear();
        say("paused");
        waitForLine();
    }
    platform::DisplayModes& real_;
    std::string pause_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    platform::SingleInstance lock;
    if (lock.acquire("BrimfallProbe", QString::fromLocal8Bit(argv[1])) != platform::InstanceLock::Acquired)
        return 3;
    PrintedBoxes boxes(platform::BoxAnswer::Ok);
    platform::setDialogs(&boxes);
    auto system = platform::makeSystemDisplayModes(argv[2]);
    PausingModes modes(*system, argc > 3 ? argv[3] : "");
    platform::setDisplayModes(&modes);

    const int height = modes.screenHeight();
    say("height " + std::to_string(height));
    bool applied = false;
    if (height < 600)
        applied = TMainForm::ChangeDisplayMode(1024, 768, TMainForm::CurrentColorDepth());
    say(std::string("applied ") + (applied ? "1" : "0"));
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen->devicePixelRatio();
    say("qt " + std::to_string(std::lround(screen->geometry().width() * ratio)) + "x" +
        std::to_string(std::lround(screen->geometry().height() * ratio)));
    say("running");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    platform::setDisplayModes(nullptr);
    platform::setDialogs(nullptr);
    return 0;
}
