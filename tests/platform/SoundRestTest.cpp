// The sound device rests while nothing sounds, seen through SDL's disk
// driver: it writes every sample the device takes to a file, in real time,
// and starts the file anew whenever the device is opened.
#include "platform/SdlAudio.h"
#include "tests/support/Support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kRestAfterMs = 100;
// Bytes of one mixing round: 4096 stereo samples of 16 bits.
constexpr qint64 kRoundBytes = 4096 * 4;

std::vector<int16_t> samples(const QString& file)
{
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = device.readAll();
    std::vector<int16_t> values(size_t(bytes.size()) / 2);
    if (!values.empty())
        memcpy(values.data(), bytes.constData(), values.size() * 2);
    return values;
}

struct RestingDevice : ::testing::Test {
    std::string folder = support::tempFolder();
    QString deviceFile = QString::fromStdString(folder + "device.raw");
    std::unique_ptr<platform::SdlAudio> sound;

    RestingDevice()
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", deviceFile.toLocal8Bit());
        sound = std::make_unique<platform::SdlAudio>(BRIMFALL_DIST_DIR "/", platform::systemSoundDeviceTraces(),
                                                     kRestAfterMs);
    }
    ~RestingDevice() override
    {
        sound.reset();
        qputenv("SDL_AUDIODRIVER", "dummy");
        qunsetenv("SDL_DISKAUDIOFILE");
    }

    qint64 written() const { return QFileInfo(deviceFile).size(); }

    // Whether the device stops taking samples within realMs: an open device
    // takes a round every 93 ms.
    bool restsWithin(int realMs)
    {
        QElapsedTimer elapsed, still;
        elapsed.start();
        still.start();
        qint64 last = written();
        while (elapsed.elapsed() < realMs) {
            support::clock().pumpUntil([] { return false; }, 20);
            const qint64 now = written();
            if (now != last) {
                last = now;
                still.restart();
            } else if (still.elapsed() >= 300) {
                return true;
            }
        }
        return false;
    }

    // Where the first sample that is not silence lies in the device's file,
    // in bytes, or -1.
    qint64 firstSound() const
    {
        const std::vector<int16_t> values = samples(deviceFile);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != 0)
                return qint64(i) * 2;
        return -1;
    }
    bool soundsWithin(int realMs)
    {
        return support::clock().pumpUntil([this] { return firstSound() >= 0; }, realMs);
    }
};

TEST_F(RestingDevice, NothingIsWrittenWhileNothingSounds)
{
    ASSERT_EQ(sound->driver(), "disk");
    const qint64 atOpen = written();
    EXPECT_TRUE(restsWithin(1000));
    auto player = sound->createMusicPlayer();
    player->fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
    player->open(); // opened, not played
    EXPECT_TRUE(restsWithin(1000));
    EXPECT_EQ(written(), atOpen);
}

TEST_F(RestingDevice, ASoundWakesTheDeviceAtOnceAndItRestsAgainAfterIt)
{
    sound->playSound("Plock");
    EXPECT_TRUE(soundsWithin(1000)) << "the first sound, loaded as it plays";
    EXPECT_TRUE(restsWithin(2000));

    sound->playSound("Plock");
    ASSERT_TRUE(soundsWithin(1000));
    // The device is opened anew for it: the sound is in its first rounds,
    // not a round or more of silence later.
    EXPECT_LT(firstSound(), 2 * kRoundBytes);
    EXPECT_TRUE(restsWithin(2000));
}

// The first count samples from the first one that is not silence.
std::vector<int16_t> opening(const std::vector<int16_t>& values, size_t count)
{
    auto first = std::find_if(values.begin(), values.end(), [](int16_t v) { return v != 0; });
    return std::vector<int16_t>(first, first + std::min<ptrdiff_t>(ptrdiff_t(count), values.end() - first));
}

TEST_F(RestingDevice, APausedTrackRestsAndPlaysOnFromWhereItPaused)
{
    auto player = sound->createMusicPlayer();
    player->fileName = std::string(BRIMFALL_SOURCE_DIR) + "/data/music/The Game.mp3";
    player->open();
    player->play();
    ASSERT_TRUE(soundsWithin(1000));
    support::clock().pumpUntil([] { return false; }, 300);
    player->pause();
    ASSERT_TRUE(restsWithin(2000));
    const std::vector<int16_t> beginning = opening(samples(deviceFile), 4096);
    ASSERT_EQ(beginning.size(), 4096u);
    EXPECT_EQ(player->mode(), platform::PlayerMode::Paused);

    player->play();
    ASSERT_TRUE(soundsWithin(1000));
    // The device's file starts anew with the opening: the track goes on,
    // it does not start again.
    support::clock().pumpUntil([] { return false; }, 200);
    EXPECT_NE(opening(samples(deviceFile), 4096), beginning);
    EXPECT_EQ(player->mode(), platform::PlayerMode::Playing);
    player->stop();
    EXPECT_TRUE(restsWithin(2000)) << "rests again once stopped";
}

TEST_F(RestingDevice, AnMp3PausedThroughARestPlaysToItsEnd)
{
    auto player = sound->createMusicPlayer();
    bool ended = false;
    player->onNotify = [&] { ended = true; };
    player->fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
    player->open();
    player->play();
    ASSERT_TRUE(soundsWithin(1000));
    player->pause();
    ASSERT_TRUE(restsWithin(2000));
    EXPECT_FALSE(ended);
    player->play();
    EXPECT_TRUE(soundsWithin(1000));
    EXPECT_TRUE(support::clock().pumpUntil([&] { return ended; }, 3000));
}

} // namespace
