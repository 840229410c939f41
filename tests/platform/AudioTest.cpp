#include "platform/Errors.h"
#include "platform/SdlAudio.h"
#include "tests/support/Support.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The real mixer on SDL's dummy driver: it plays in real time into nothing.
struct RealAudio : ::testing::Test {
    platform::SdlAudio sdl;
};

TEST_F(RealAudio, PlaysAWavAndAnMp3ToTheEndAndReportsItOnTheMainThread)
{
    ASSERT_FALSE(sdl.driver().empty());
    for (const char* file : {"short.wav", "short.mp3"}) {
        auto player = sdl.createMusicPlayer();
        bool ended = false, onMainThread = false;
        player->onNotify = [&] {
            ended = true;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        player->fileName = std::string(PLATFORM_FIXTURES) + "/" + file;
        player->open();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Stopped);
        player->play();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Playing);
        EXPECT_TRUE(support::clock().pumpUntil([&] { return ended; }, 3000)) << file;
        EXPECT_TRUE(onMainThread) << file;
        EXPECT_EQ(player->mode(), platform::PlayerMode::Stopped) << file;
        player->close();
        EXPECT_EQ(player->mode(), platform::PlayerMode::NotOpen);
    }
}

TEST_F(RealAudio, StopAndPauseBringNoEndOfTrack)
{
    auto player = sdl.createMusicPlayer();
    int ends = 0;
    player->onNotify = [&] { ++ends; };
    player->fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
    player->open();
    player->play();
    player->pause();
    EXPECT_EQ(player->mode(), platform::PlayerMode::Paused);
    support::clock().pumpUntil([] { return false; }, 500);
    player->play(); // goes on from where it paused
    player->stop();
    support::clock().pumpUntil([] { return false; }, 500);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->mode(), platform::PlayerMode::Stopped);
}

TEST_F(RealAudio, MissingCorruptAndTruncatedFilesFailToOpenOrEndWithoutHanging)
{
    std::string folder = support::tempFolder();
    QFile junk(QString::fromStdString(folder + "junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5A'));
    junk.close();
    for (std::string file : {folder + "missing.mp3", folder + "junk.mp3"}) {
        auto player = sdl.createMusicPlayer();
        player->fileName = file;
        EXPECT_THROW(player->open(), platform::MediaError) << file;
        EXPECT_EQ(player->mode(), platform::PlayerMode::NotOpen);
    }

    QFile whole(QString(PLATFORM_FIXTURES) + "/short.mp3");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(QString::fromStdString(folder + "cut.mp3"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.readAll().left(900));
    cut.close();
    auto player = sdl.createMusicPlayer();
    bool ended = false;
    player->onNotify = [&] { ended = true; };
    player->fileName = folder + "cut.mp3";
    try {
        player->open();
        player->play();
        EXPECT_TRUE(support::clock().pumpUntil([&] { return ended; }, 3000));
    } catch (const platform::MediaError&) {
        SUCCEED(); // refusing it at open is as good
    }
}

TEST_F(RealAudio, UnknownSoundsPlayNothing)
{
    sdl.playSound("NoSuchSound");
    SUCCEED();
}

} // namespace

#include <csignal>

namespace {

TEST_F(RealAudio, LeavesTheTerminationSignalsToTheSystem)
{
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

} // namespace

namespace {

TEST(NoSoundDevice, TheMixerFallsBackToSilence)
{
    qputenv("SDL_AUDIODRIVER", "nosuchdevice");
    {
        platform::SdlAudio sdl;
        EXPECT_EQ(sdl.driver(), "dummy");
        sdl.playSound("Plock");
        auto player = sdl.createMusicPlayer();
        player->fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
        player->open();
        player->play();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Playing);
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
}

} // namespace
