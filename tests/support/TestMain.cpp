// The main of every test binary: a headless application with private home
// folders, so tests never touch the user's files and may run in parallel,
// and fresh fake services for every test case.
#include "platform/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace support {
void installFreshServices();
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        QString dir = home.path() + "/" + QString(var).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
    QApplication app(argc, argv);
    platform::loadFonts();
    ::testing::InitGoogleTest(&argc, argv);
    support::installFreshServices();
    return RUN_ALL_TESTS();
}
