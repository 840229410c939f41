// The main of test binaries that hold no window (the engine, the protocols,
// the files): an application without a window system, private home folders
// and fresh fake services for every test case.
#include "tests/support/CoreSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    support::usePrivateHome(home);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    support::installFreshServices();
    return RUN_ALL_TESTS();
}
