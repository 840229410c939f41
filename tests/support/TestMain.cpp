// The main of every test binary: a headless application with private home
// folders, so tests never touch the user's files and may run in parallel,
// and fresh fake services for every test case.
#include "platform/Application.h"
#include "tests/support/Support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    support::usePrivateHome(home);
    QApplication app(argc, argv);
    platform::loadFonts();
    ::testing::InitGoogleTest(&argc, argv);
    support::installFreshServices();
    support::installFreshWindowServices();
    return RUN_ALL_TESTS();
}
