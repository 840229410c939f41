/*
 * Exercises the platform audio layer from three sides: the real SDL mixer on the dummy driver,
 * which plays fixture files in real time while events are pumped until the end notice; the choice
 * whether to load the sound module at all, driven by SoundDeviceTraces built from a fake
 * environment and file set; and SilentMusicPlayer, which keeps track time on the virtual clock
 * using lengths read from file headers. The header reader trackLengthMs is compared with
 * SDL_mixer's decoded duration and fed malformed bytes, and encoderTrackLengthMs is compared with
 * the full frame walk. NoSoundDevice changes SDL_AUDIODRIVER and puts it back to dummy before it
 * finishes.
 */
#include "platform/core/Errors.h"
#include "platform/SdlAudio.h"
#include "platform/SilentMusicPlayer.h"
#include "platform/TrackLength.h"
#include "tests/support/Support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <csignal>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace {

// Truncates and writes the bytes as given; an empty string leaves a zero-byte file, which the
// empty.mp3 case needs.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// SIGINT and SIGTERM at the system's default while the sound system opens,
// whatever the launcher left them at (a background job ignores SIGINT);
// back as they were afterwards.
class DefaultTerminationSignals {
public:
    // Each sigaction call installs the default and saves the previous action in the inherited_
    // slot with the same index as kSignals.
    DefaultTerminationSignals()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction systemDefault {};
            systemDefault.sa_handler = SIG_DFL;
            sigaction(kSignals[i], &systemDefault, &inherited_[i]);
        }
    }
    // Puts each saved action back, so the launcher's settings return once the fixture is
    // destroyed.
    ~DefaultTerminationSignals()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &inherited_[i], nullptr);
    }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT};
    // One slot per entry of kSignals, zero-initialized until the constructor fills it.
    struct sigaction inherited_[2] {};
};

// The real mixer on SDL's dummy driver: it plays in real time into nothing.
struct RealAudio : ::testing::Test {
    // Declared before sdl, so it is constructed first and destroyed last: the signals stay at
    // their defaults while SdlAudio opens and while it shuts down.
    DefaultTerminationSignals terminationSignals;
    platform::SdlAudio sdl{BRIMFALL_DIST_DIR "/"};
};

TEST_F(RealAudio, PlaysAWavAndAnMp3ToTheEndAndReportsItOnTheMainThread)
{
    ASSERT_FALSE(sdl.driver().empty());
    for (const char* file : {"short.wav", "short.mp3"}) {
        // A fresh player for each file, so the first file's end notice cannot satisfy the wait for
        // the second.
        auto player = sdl.createMusicPlayer();
        bool ended = false, onMainThread = false;
        player->onNotify = [&] {
            ended = true;
            // Checked inside the callback itself, because the notice must reach the Qt main thread
            // and not whatever thread finished the track.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
        player->fileName = std::string(PLATFORM_FIXTURES) + "/" + file;
        player->open();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Stopped);
        player->play();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Playing);
        // Pumps events until the flag is set or 3000 ms pass; on a timeout only this expectation
        // fails, and the loop still closes the player.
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
    // The predicate is never true, so this only pumps for 500 ms; any end notice arriving during
    // the pause would raise ends.
    support::clock().pumpUntil([] { return false; }, 500);
    player->play(); // goes on from where it paused
    // Stopped right after resuming; the next 500 ms of pumping would catch any end notice that
    // stop caused.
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
    // 4096 copies of one byte, which matches no header of any format.
    junk.write(QByteArray(4096, '\x5A'));
    junk.close();
    // A missing file and an undecodable file must both raise MediaError at open and leave the
    // player NotOpen.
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
    // Keeps only the first 900 bytes of the fixture, so decoding runs out partway through.
    cut.write(whole.readAll().left(900));
    cut.close();
    auto player = sdl.createMusicPlayer();
    bool ended = false;
    player->onNotify = [&] { ended = true; };
    player->fileName = folder + "cut.mp3";
    // Either outcome passes: the cut file is refused at open, or it plays to an end notice within
    // 3000 ms; only a hang fails.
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
    // An unknown name must neither throw nor crash; reaching SUCCEED is the whole check.
    sdl.playSound("NoSuchSound");
    SUCCEED();
}

TEST_F(RealAudio, LeavesTheTerminationSignalsToTheSystem)
{
    // The fixture set both signals to SIG_DFL before SdlAudio opened. SDL can install its own
    // handlers for them when it initializes, so this checks that none are in place while sdl is
    // alive.
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

} // namespace

namespace {

TEST(NoSoundDevice, NothingIsMixedAndTheMusicKeepsTimeByTheClock)
{
    // No driver has this name, so SdlAudio must give up on sound instead of falling back to a
    // silent driver.
    qputenv("SDL_AUDIODRIVER", "nosuchdevice");
    {
        // Scoped so that sdl and the player are destroyed before the variable is set back.
        platform::SdlAudio sdl{BRIMFALL_DIST_DIR "/"};
        EXPECT_EQ(sdl.driver(), "") << "no device, and no silent driver either";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        sdl.playSound("Plock");
        auto player = sdl.createMusicPlayer();
        int ends = 0;
        player->onNotify = [&] { ++ends; };
        player->fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
        player->open();
        player->play();
        EXPECT_EQ(player->mode(), platform::PlayerMode::Playing);
        // A virtual minute passes without real waiting; the silent player must count it and give
        // exactly one end notice.
        support::clock().advance(60 * 1000);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(player->mode(), platform::PlayerMode::Stopped);
    }
    // Back to the dummy driver the other tests expect. A failed EXPECT above does not return
    // early, so this line still runs.
    qputenv("SDL_AUDIODRIVER", "dummy");
}

// Builds traces for a fake world: a name missing from environment reads as an empty string, a path
// exists only if it is in files, and userId defaults to 1000 to match the /run/user/1000 row
// below.
platform::SoundDeviceTraces tracesOf(std::map<std::string, std::string> environment, std::set<std::string> files,
                                     unsigned userId = 1000)
{
    platform::SoundDeviceTraces traces;
    // The map is captured by value, so the lambda stays valid after tracesOf returns.
    traces.environment = [environment](const char* name) {
        auto it = environment.find(name);
        return it == environment.end() ? std::string() : it->second;
    };
    traces.exists = [files](const std::string& path) { return files.count(path) > 0; };
    traces.userId = userId;
    return traces;
}

TEST(NoSoundDevice, TheSoundLibraryIsTriedWhereADeviceMayBe)
{
    // Each row is one world, given by its variables and existing paths, plus whether
    // MayHaveSoundDevice should try the library. Nothing outside the listed names and paths
    // exists.
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::set<std::string> files;
        bool tried;
    } cases[] = {
        {"no trace at all", {}, {}, false},
        {"a home and a runtime folder, nothing in them", {{"HOME", "/h"}, {"XDG_RUNTIME_DIR", "/r"}}, {"/h", "/r"}, false},
        {"a driver asked for by name", {{"SDL_AUDIODRIVER", "disk"}}, {}, true},
        {"a device asked for by name", {{"AUDIODEV", "/dev/dsp1"}}, {}, true},
        {"a sound server named", {{"PULSE_SERVER", "tcp:host"}}, {}, true},
        {"a sound card", {}, {"/dev/snd"}, true},
        {"an OSS device", {}, {"/dev/dsp"}, true},
        {"a running PulseAudio", {{"XDG_RUNTIME_DIR", "/r"}}, {"/r/pulse/native"}, true},
        {"a running PipeWire", {{"XDG_RUNTIME_DIR", "/r"}}, {"/r/pipewire-0"}, true},
        {"a server in the user's runtime folder, none named", {}, {"/run/user/1000/pulse/native"}, true},
        {"another user's server", {}, {"/run/user/1001/pulse/native"}, false},
        {"PulseAudio installed, started on demand", {}, {"/usr/bin/pulseaudio"}, true},
        {"ALSA set up by the system", {}, {"/etc/asound.conf"}, true},
        {"ALSA set up by a package", {}, {"/etc/alsa/conf.d"}, true},
        {"ALSA set up by the user", {{"HOME", "/h"}}, {"/h/.asoundrc"}, true},
        {"ALSA set up in the user's config folder", {{"HOME", "/h"}}, {"/h/.config/alsa/asoundrc"}, true},
        {"... which may lie elsewhere", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}}, {"/c/alsa/asoundrc"}, true},
        {"sndio running", {}, {"/tmp/sndio"}, true},
    };
    // Every row runs with user id 1000, so /run/user/1001 counts as another user's folder.
    for (const auto& c : cases)
        EXPECT_EQ(platform::MayHaveSoundDevice(tracesOf(c.environment, c.files)), c.tried) << c.name;
}

bool moduleLoaded()
{
    const std::string module = std::string(BRIMFALL_DIST_DIR) + "/libbrimfall-audio.so";
    // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads one.
    // It does add a reference, which the dlclose below gives back.
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (loaded)
        dlclose(loaded);
    return loaded != nullptr;
}

TEST(NoSoundDevice, WithoutATraceOfADeviceTheSoundModuleIsNotLoaded)
{
    {
        // Traces with no variables and no files: the module stays unloaded, SDL audio never
        // starts, and the player falls back to SilentMusicPlayer.
        platform::SdlAudio sdl{BRIMFALL_DIST_DIR "/", tracesOf({}, {})};
        EXPECT_EQ(sdl.driver(), "");
        EXPECT_FALSE(moduleLoaded());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        auto player = sdl.createMusicPlayer();
        EXPECT_NE(dynamic_cast<platform::SilentMusicPlayer*>(player.get()), nullptr);
    }
    {
        platform::SdlAudio sdl{BRIMFALL_DIST_DIR "/"}; // the tests' dummy driver is a trace
        EXPECT_FALSE(sdl.driver().empty());
        EXPECT_TRUE(moduleLoaded());
    }
    EXPECT_FALSE(moduleLoaded()) << "let go with the sound system";
}

TEST(NoSoundDevice, TheSoundModuleIsOpenedByItsFullPathOnly)
{
    // Saved so the working folder can be restored at the end and the change does not reach later
    // tests.
    const QString current = QDir::currentPath();
    QDir::setCurrent(QString(BRIMFALL_DIST_DIR)); // the module lies in the current folder
    // An empty prefix, relative prefixes and the bare module name. Each must yield no driver
    // rather than be resolved against the current folder.
    for (const char* folder : {"", "./", "dist/", "libbrimfall-audio.so"}) {
        platform::SdlAudio sdl{folder};
        EXPECT_EQ(sdl.driver(), "") << "\"" << folder << "\"";
    }
    EXPECT_FALSE(moduleLoaded());
    QDir::setCurrent(current);
}

// ---- the silent player, on the virtual clock ----------------------------------

struct SilentPlayer : ::testing::Test {
    platform::SilentMusicPlayer player;
    std::vector<uint64_t> ends; // virtual times of the ends of track
    // Set in the constructor from the opened file's header; the tests measure their times in
    // multiples of it.
    uint32_t length = 0;

    SilentPlayer()
    {
        // Records the virtual time of each end, so tests can compare exact times as well as
        // counts.
        player.onNotify = [this] { ends.push_back(support::clock().now()); };
        player.fileName = std::string(PLATFORM_FIXTURES) + "/short.mp3";
        player.open();
        length = player.lengthMs();
    }
    void advance(uint64_t ms) { support::clock().advance(ms); }
};

TEST_F(SilentPlayer, ATrackEndsWhenItsPlayingTimeIsOver)
{
    // The trace steps 1 ms and 40 ms into the track, so the track must be clearly longer than
    // that.
    ASSERT_GT(length, 100u);
    player.play();
    // The expected end time {length} shows play starts at virtual time 0. One millisecond before
    // the end no notice has come, and the next millisecond brings it at exactly length.
    advance(length - 1);
    EXPECT_TRUE(ends.empty());
    advance(1);
    EXPECT_EQ(ends, std::vector<uint64_t>{length});
    EXPECT_EQ(player.mode(), platform::PlayerMode::Stopped);
    // Ten more lengths pass while Stopped, and the end is still reported only once.
    advance(10 * length);
    EXPECT_EQ(ends.size(), 1u) << "one end per play";

    player.play(); // played to its end, it starts again from the beginning
    advance(length);
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(SilentPlayer, APauseHoldsThePlaceAndStopOrCloseBringNoEnd)
{
    player.play();
    advance(40);
    player.pause();
    EXPECT_EQ(player.mode(), platform::PlayerMode::Paused);
    advance(10 * length);
    EXPECT_TRUE(ends.empty());
    const uint64_t resumed = support::clock().now();
    player.play(); // goes on from where it paused
    advance(length);
    // Only length - 40 is left after the pause; with a length of 500 ms the end would come 460 ms
    // after resuming.
    EXPECT_EQ(ends, std::vector<uint64_t>{resumed + length - 40});

    // Played from the start after the end above, then stopped at once; the 2 * length wait shows
    // that stop leaves no end pending.
    player.play();
    player.stop();
    advance(2 * length);
    player.play(); // after a stop: from the beginning
    // Closing while playing must also cancel the pending end, so the count stays at the one end
    // from before.
    player.close();
    EXPECT_EQ(player.mode(), platform::PlayerMode::NotOpen);
    advance(2 * length);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(SilentPlayer, FilesWithNothingToPlayFailToOpen)
{
    const std::string folder = support::tempFolder();
    writeFile(folder + "junk.mp3", std::string(4096, '\x5A'));
    writeFile(folder + "empty.mp3", "");
    // The fixture's player is already open on short.mp3; a failed open must still leave it
    // NotOpen.
    for (const std::string& file : {folder + "missing.mp3", folder + "junk.mp3", folder + "empty.mp3"}) {
        player.fileName = file;
        EXPECT_THROW(player.open(), platform::MediaError) << file;
        EXPECT_EQ(player.mode(), platform::PlayerMode::NotOpen);
    }
}

// ---- playing times from the headers ---------------------------------------------

std::string fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file reads as an empty string; tests that need the bytes assert that they are
    // non-empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(RealAudio, PlayingTimesFromTheHeadersMatchTheDecodedLength)
{
    const std::string music = std::string(BRIMFALL_SOURCE_DIR) + "/data/music/";
    for (const std::string& file :
         {std::string(PLATFORM_FIXTURES) + "/short.wav", std::string(PLATFORM_FIXTURES) + "/short.mp3",
          music + "The Game.mp3", music + "Electro Mood.mp3", music + "Stomra Theme.mp3"}) {
        SCOPED_TRACE(file);
        const std::optional<uint32_t> length = platform::trackLengthMs(fileBytes(file));
        ASSERT_TRUE(length.has_value());
        Mix_Music* decoded = Mix_LoadMUS(file.c_str());
        ASSERT_NE(decoded, nullptr);
        const double seconds = Mix_MusicDuration(decoded);
        Mix_FreeMusic(decoded);
        // Milliseconds from the header against seconds from the decoder, allowed to differ by 30
        // ms.
        EXPECT_NEAR(*length / 1000.0, seconds, 0.03);
    }
}

TEST(TrackLength, HostileHeadersGiveNoLengthOrABoundedOne)
{
    const std::string mp3 = fileBytes(std::string(PLATFORM_FIXTURES) + "/short.mp3");
    const std::string wav = fileBytes(std::string(PLATFORM_FIXTURES) + "/short.wav");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(wav.empty());
    const uint32_t whole = *platform::trackLengthMs(mp3);

    std::string hugeDataChunk = wav;
    // In the canonical 44-byte WAV header these four bytes hold the data size; the new value
    // claims far more than follows.
    hugeDataChunk.replace(40, 4, "\xFF\xFF\xFF\x7F"); // more data than the file holds
    std::string zeroByteRate = wav;
    // In the same layout these four bytes hold the byte rate, which the length would be divided
    // by.
    zeroByteRate.replace(28, 4, std::string(4, '\0'));
    // A tag header whose size bytes claim a tag longer than the whole file, placed in front of the
    // intact MP3.
    const std::string tagBeyondTheEnd = "ID3\x04\x00\x00\x7F\x7F\x7F\x7F" + mp3;
    const std::string strayHeader = std::string(100, 'x') + "\xFF\xFB\x90\x64" + std::string(100, 'x');

    const struct {
        const char* name;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"empty", "", false},
        {"three bytes", "\xFF\xFB\x90", false},
        {"a stray frame header in junk", strayHeader, false},
        {"a WAV header without data", wav.substr(0, 36), false},
        {"a WAV whose byte rate is 0", zeroByteRate, false},
        {"an ID3 tag that ends beyond the file", tagBeyondTheEnd, false},
        {"a WAV that claims more data than it holds", hugeDataChunk, true},
        {"an MP3 cut in the middle of a frame", mp3.substr(0, mp3.size() / 2 + 7), true},
    };
    // Cases that still play must not gain length from their false headers. The bound is the longer
    // of the two intact fixtures plus 30 ms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<uint32_t> length = platform::trackLengthMs(c.bytes);
        EXPECT_EQ(length.has_value(), c.plays);
        if (length) {
            EXPECT_LE(*length, std::max<uint32_t>(whole, *platform::trackLengthMs(wav)) + 30);
        }
    }
}


// What the head of an MP3 tells: the encoder's frame count, read from the
// first frames alone, gives the time that walking every frame gives.
std::optional<uint32_t> byTheHead(const std::string& bytes)
{
    // Skips whatever audioStart reports before the audio, so encoderTrackLengthMs sees the first
    // frame at offset 0.
    return platform::encoderTrackLengthMs(std::string_view(bytes).substr(platform::audioStart(bytes)));
}

TEST(TrackLength, TheEncodersCountGivesTheTimeOfTheWholeWalk)
{
    const std::string music = std::string(BRIMFALL_SOURCE_DIR) + "/data/music/";
    for (const std::string& file : {std::string(PLATFORM_FIXTURES) + "/short.mp3", music + "The Game.mp3",
                                    music + "Electro Mood.mp3", music + "Stomra Theme.mp3"}) {
        SCOPED_TRACE(file);
        const std::string bytes = fileBytes(file);
        // Only the start of the audio plus 8192 bytes is passed, so the time must come from the
        // encoder's count and not from walking every frame.
        const std::optional<uint32_t> head = byTheHead(bytes.substr(0, platform::audioStart(bytes) + 8192));
        ASSERT_TRUE(head.has_value());
        // Exact equality, not a tolerance: the count and the walk must agree to the millisecond.
        EXPECT_EQ(*head, *platform::trackLengthMs(bytes));
    }
}

TEST(TrackLength, AHeadWithoutACountLeavesTheWalkToDoIt)
{
    const std::string mp3 = fileBytes(std::string(PLATFORM_FIXTURES) + "/short.mp3");
    // The edits below assume the fixture carries the Info marker at this offset.
    ASSERT_EQ(mp3.substr(21, 4), "Info");
    const uint32_t whole = *platform::trackLengthMs(mp3);

    std::string noCountFlag = mp3;
    // Clears the lowest bit of the byte seven past the marker, the flag the case list calls the
    // count.
    noCountFlag[21 + 7] = char(noCountFlag[21 + 7] & ~1);
    std::string noEncoderFrame = mp3;
    noEncoderFrame.replace(21, 4, "Junk");
    std::string hugeCount = mp3;
    // Writes the largest 32-bit value eight bytes past the marker, where the count lies.
    hugeCount.replace(21 + 8, 4, "\xFF\xFF\xFF\xFF");

    const struct {
        const char* name;
        std::string bytes;
        std::optional<uint32_t> head;
    } cases[] = {
        {"no count in the encoder's frame", noCountFlag, std::nullopt},
        {"no encoder's frame", noEncoderFrame, std::nullopt},
        {"the first frame without the header of the next", mp3.substr(0, 210), std::nullopt},
        {"a few bytes", mp3.substr(0, 3), std::nullopt},
        {"a count far beyond any track", hugeCount, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row must give no time from the head rather than a wrong one.
        EXPECT_EQ(byTheHead(c.bytes), c.head);
    }
    // The walk still finds the time of the frames that are there.
    EXPECT_EQ(platform::trackLengthMs(noCountFlag), whole);
    // The walk ignores the false count too and gives the same whole time.
    EXPECT_EQ(platform::trackLengthMs(hugeCount), whole);
}

} // namespace
