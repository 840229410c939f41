/*
 * Checks that DeferredAudio accepts music players and sounds while the real sound system is still
 * opening on another thread, and then carries their state over to it once it opens. The Opening
 * rig supplies the opener and can hold it on a condition variable until finish() is called. It
 * also keeps a pointer to the FakeAudio it hands over, so tests can read the commands and sounds
 * logged there. Each test queues work first, then opens through the rig and compares the fake's
 * log and the player's mode.
 */
#include "platform/DeferredAudio.h"
#include "platform/core/Errors.h"
#include "tests/support/Support.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>

namespace {

using platform::PlayerMode;
using Commands = std::vector<std::string>;

// Both tracks come from the PLATFORM_FIXTURES folder; because the names differ, a replayed open
// shows which file it was given.
const std::string kTrack = std::string(PLATFORM_FIXTURES) + "/short.mp3";
const std::string kOtherTrack = std::string(PLATFORM_FIXTURES) + "/short.wav";

// The sound system as it opens: the opener holds until the test lets it go,
// and the fake that it gives records what the players are told.
struct Opening {
    // lock and released guard mayFinish, which the opener waits on from its own thread.
    std::mutex lock;
    std::condition_variable released;
    // True by default, so open() runs straight through; a test sets it false before start() to
    // hold the opener back.
    bool mayFinish = true;
    // Set by the opener to the thread it ran on, so a test can check that the open happened off
    // the main thread.
    QThread* openedOn = nullptr;
    std::unique_ptr<support::FakeAudio> made = std::make_unique<support::FakeAudio>();
    // Kept as a raw pointer because made is moved into DeferredAudio when the opener returns; the
    // fake stays reachable through real after that.
    support::FakeAudio* real = made.get();
    // Declared last so it is destroyed first, while the mutex and condition variable that the
    // opener still uses are alive.
    platform::DeferredAudio audio; // goes first: it waits for the opener

    // Releases a held opener before the members go, so the wait in audio's destruction can end.
    ~Opening() { finish(); }

    void start()
    {
        audio.openInBackground([this] {
            std::unique_lock held(lock);
            // The predicate form rechecks mayFinish, so a finish() that came before the wait is
            // not missed.
            released.wait(held, [this] { return mayFinish; });
            openedOn = QThread::currentThread();
            // Hands ownership of the fake to DeferredAudio; made is empty afterwards.
            return std::unique_ptr<platform::Audio>(std::move(made));
        });
    }
    void finish()
    {
        {
            std::lock_guard held(lock);
            mayFinish = true;
        }
        // Notified after the lock is dropped; the waiter rechecks mayFinish under the lock itself.
        released.notify_all();
    }
    void open()
    {
        start();
        // An ASSERT inside a helper only returns from open(), not from the calling test.
        ASSERT_TRUE(support::clock().pumpUntil([this] { return audio.isOpen(); }));
    }
    // The commands the fake sound system received, in order.
    Commands& commands() { return real->log->commands; }
};

TEST(DeferredAudio, BeforeTheSoundSystemIsOpenAPlayerChecksItsFileAtOnceAndReportsTheModeOfItsCommands)
{
    Opening rig;
    auto& audio = rig.audio;
    // Holding the opener keeps everything below on the not-yet-open path.
    rig.mayFinish = false;
    rig.start(); // held open: nothing below waits for it
    auto player = audio.createMusicPlayer();
    EXPECT_EQ(player->mode(), PlayerMode::NotOpen);
    player->play();
    // play() without a preceding open() leaves the player NotOpen.
    EXPECT_EQ(player->mode(), PlayerMode::NotOpen) << "nothing to play";

    const std::string folder = support::tempFolder();
    // A missing file and a folder both fail at once with MediaError, although no real player
    // exists yet.
    for (const std::string& file : {folder + "missing.mp3", std::string(PLATFORM_FIXTURES)}) {
        player->fileName = file;
        EXPECT_THROW(player->open(), platform::MediaError) << file;
        EXPECT_EQ(player->mode(), PlayerMode::NotOpen);
    }

    player->fileName = kTrack;
    // Each step pairs a command with the mode it must leave; pause while stopped and stop after
    // close change nothing.
    const struct {
        std::function<void()> command;
        PlayerMode after;
    } steps[] = {
        {[&] { player->open(); }, PlayerMode::Stopped},  {[&] { player->pause(); }, PlayerMode::Stopped},
        {[&] { player->play(); }, PlayerMode::Playing},  {[&] { player->pause(); }, PlayerMode::Paused},
        {[&] { player->play(); }, PlayerMode::Playing},  {[&] { player->stop(); }, PlayerMode::Stopped},
        {[&] { player->play(); }, PlayerMode::Playing},  {[&] { player->close(); }, PlayerMode::NotOpen},
        {[&] { player->stop(); }, PlayerMode::NotOpen},  {[&] { player->open(); }, PlayerMode::Stopped},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].command();
        EXPECT_EQ(player->mode(), steps[i].after) << "step " << i;
    }
    EXPECT_FALSE(audio.isOpen());
    // The opener is released only now, which shows that none of the commands above waited on it.
    rig.finish();
    EXPECT_TRUE(support::clock().pumpUntil([&] { return audio.isOpen(); }));
    EXPECT_NE(rig.openedOn, QCoreApplication::instance()->thread()) << "opened beside the main thread";
}

TEST(DeferredAudio, OnceOpenEachPlayerGoesOnFromWhereItsCommandsLeftIt)
{
    struct Case {
        const char* name;
        std::function<void(platform::MusicPlayer&)> before;
        Commands carriedOut;
        PlayerMode after;
    };
    // carriedOut is what reaches the real player on open: only the final state is replayed. So
    // "paused and played again" sends open and play with no pause, "stopped" leaves only the open,
    // and "closed" sends nothing.
    const Case cases[] = {
        {"nothing", [](auto&) {}, {}, PlayerMode::NotOpen},
        {"opened", [](auto& p) { p.open(); }, {"open " + kTrack}, PlayerMode::Stopped},
        {"playing", [](auto& p) { p.open(); p.play(); }, {"open " + kTrack, "play"}, PlayerMode::Playing},
        {"paused",
         [](auto& p) { p.open(); p.play(); p.pause(); },
         {"open " + kTrack, "play", "pause"},
         PlayerMode::Paused},
        {"paused and played again",
         [](auto& p) { p.open(); p.play(); p.pause(); p.play(); },
         {"open " + kTrack, "play"},
         PlayerMode::Playing},
        {"stopped", [](auto& p) { p.open(); p.play(); p.stop(); }, {"open " + kTrack}, PlayerMode::Stopped},
        {"closed", [](auto& p) { p.open(); p.play(); p.close(); }, {}, PlayerMode::NotOpen},
        {"switched to another track",
         [](auto& p) {
             p.open();
             p.play();
             p.stop();
             p.close();
             // After close, a new fileName and open make the other track the only one replayed.
             p.fileName = kOtherTrack;
             p.open();
             p.play();
         },
         {"open " + kOtherTrack, "play"},
         PlayerMode::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opening rig;
        auto player = rig.audio.createMusicPlayer();
        player->fileName = kTrack;
        c.before(*player);
        // Read before opening, so the last check can show the mode did not change when the real
        // player took over.
        const PlayerMode before = player->mode();
        rig.open();
        EXPECT_EQ(rig.commands(), c.carriedOut);
        EXPECT_EQ(player->mode(), c.after);
        EXPECT_EQ(before, c.after) << "the mode does not jump when the sound system opens";
    }
}

TEST(DeferredAudio, OnceOpenCommandsGoStraightThroughAndTheEndOfATrackComesBack)
{
    Opening rig;
    auto& audio = rig.audio;
    auto player = audio.createMusicPlayer();
    int ends = 0;
    player->onNotify = [&] { ++ends; };
    player->fileName = kTrack;
    player->open();
    player->play();
    rig.open();
    // lastPlayer is the fake player the replay created; endOfTrack acts as the track finishing.
    auto& fake = *rig.real->lastPlayer;
    fake.endOfTrack();
    // The end of the track reaches onNotify once and drops the mode back to Stopped.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->mode(), PlayerMode::Stopped);

    player->fileName = kOtherTrack;
    player->open();
    player->play();
    player->pause();
    // Once open, commands pass through one by one; opening another file logs a close of the first
    // before the new open.
    EXPECT_EQ(rig.commands(), (Commands{"open " + kTrack, "play", "close", "open " + kOtherTrack, "play", "pause"}));
    EXPECT_EQ(player->mode(), PlayerMode::Paused);

    // A player made once it is open is the real one.
    auto later = audio.createMusicPlayer();
    // After the open, createMusicPlayer returns the fake's own player.
    EXPECT_EQ(rig.real->lastPlayer, later.get());
}

TEST(DeferredAudio, ATrackThatTheRealPlayerRefusesShowsTheErrorBoxWhenItOpens)
{
    Opening rig;
    auto player = rig.audio.createMusicPlayer();
    player->fileName = kTrack;
    player->open();
    player->play();
    // Marking the track unplayable makes the replayed open fail, so the queued play is never sent.
    rig.real->log->unplayable.insert(kTrack);
    support::dialogs().expectError();
    rig.open();
    // The failure shows exactly one error box and leaves the player NotOpen.
    ASSERT_EQ(support::dialogs().errors().size(), 1u);
    EXPECT_EQ(player->mode(), PlayerMode::NotOpen);
    EXPECT_EQ(rig.commands(), Commands{"open " + kTrack});
}

TEST(DeferredAudio, TheLastSoundAskedForBeforeItIsOpenPlaysWhenItOpensSoonAfter)
{
    struct Case {
        uint32_t openedAfterMs;
        std::vector<std::string> played;
    };
    // Only the last sound asked for is replayed, and only when the open comes within kLateSoundMs,
    // bound included. At 0 and at exactly kLateSoundMs, "Meep" plays; one millisecond later
    // nothing plays, and "Plock" never does.
    const Case cases[] = {
        {0, {"Meep"}},
        {platform::DeferredAudio::kLateSoundMs, {"Meep"}},
        {platform::DeferredAudio::kLateSoundMs + 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openedAfterMs);
        Opening rig;
        rig.audio.playSound("Plock");
        rig.audio.playSound("Meep");
        // The test clock is advanced rather than waited on, so the elapsed time is exact.
        support::clock().advance(c.openedAfterMs);
        rig.open();
        EXPECT_EQ(rig.real->log->sounds, c.played);
        // Once open, a sound goes straight to the real system.
        rig.audio.playSound("Levelup");
        EXPECT_EQ(rig.real->log->sounds.back(), "Levelup");
    }
}

TEST(DeferredAudio, APlayerGoneBeforeItOpensIsLeftOut)
{
    Opening rig;
    {
        // The player leaves scope before the open, so its queued open and play are dropped and no
        // real player is made.
        auto player = rig.audio.createMusicPlayer();
        player->fileName = kTrack;
        player->open();
        player->play();
    }
    rig.open();
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_EQ(rig.real->lastPlayer, nullptr);
}

} // namespace
