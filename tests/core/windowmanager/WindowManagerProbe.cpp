// The game's windows on a real X server, for a test that reads what the
// window manager offers on each.
//   window_manager_probe PROGRAMFOLDER
// Shows every window of the game as the program does, the windows that
// disable an owner with that owner disabled, and prints "NAME WINDOWID" for
// each (the id in decimal), then "ready". Boxes print "box TEXT". Ends when
// its standard input closes.
#include "common/game/Session.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/SettingsForm.h"
#include "highscore/HighscoreForm.h"
#include "lan/NetworkGame.h"
#include "lan/OpponentsField.h"
#include "online/Mail.h"
#include "online/NewsForm.h"
#include "online/OnlineForm.h"
#include "online/Registration.h"
#include "online/WhosOnlineForm.h"
#include "platform/core/Dialogs.h"
#include "tests/platform/PrintedBoxes.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

void tell(const char* name, QWidget* window)
{
    say(std::string(name) + " " + std::to_string(window->winId()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string programFolder = argv[1];
    QApplication app(argc, argv);
    // No to every question: the windows stay as they are.
    PrintedBoxes boxes(platform::BoxAnswer::No);
    platform::setDialogs(&boxes);

    GameWindows windows([&] { return programFolder; });
    windows.ShowMainForm();
    tell("MainForm", &windows.MainForm());
    windows.MainForm().ShowHighscore(1, 0, 1);
    tell("Highscore", &windows.Highscore());
    windows.Settings().show();
    tell("Settings", &windows.Settings());
    windows.MainForm().OpenOnline();
    tell("Online", windows.Online());
    windows.Online()->setEnabled(false);
    windows.Mail().ShowMail();
    tell("Mail", &windows.Mail());
    windows.Registration().show();
    tell("Registration", &windows.Registration());
    windows.WhosOnline().show();
    tell("WhosOnline", &windows.WhosOnline());
    tell("NewsForm", ShowNewsWindow("News"));
    auto* game = new TNetworkGame(windows.MainForm(), LanEndpoint{0, true});
    game->show();
    tell("NetworkGame", game);
    auto* field = new TOpponentsField(*game, false);
    field->show();
    tell("OpponentsField", field);
    say("ready");

    // Runs until the test closes its end of standard input, then ends at
    // once: the windows would ask before they close.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            std::_Exit(0);
    });
    return app.exec();
}
