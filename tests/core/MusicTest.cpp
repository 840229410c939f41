/*
 * Tests Music against a fake audio backend and a virtual clock. Each test builds a Rig that puts
 * the fake player straight into a silent, playing or paused state and empties the command log. It
 * then drives one sequence: program start, end of track, switch to the in-game track, minimise,
 * restore or the music setting. Logged player commands, player mode, notify flag, ThemePlayCount
 * and virtual time taken are compared against a table of cases. The last test makes the same calls
 * through DeferredAudio before the backend opens, then checks what is replayed once it is open.
 */
#include "core/Music.h"
#include "platform/core/Clock.h"
#include "platform/DeferredAudio.h"
#include "platform/core/Guard.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::PlayerMode;
using Commands = std::vector<std::string>;

// Expected paths are this folder plus a file name, and Rig sets ProgramFolder to it so the two
// agree.
const std::string kFolder = "/opt/brimfall/";
const char* const kGame = "The Game.mp3";
const char* const kElectro = "Electro Mood.mp3";
const char* const kTheme = "Stomra Theme.mp3";

std::string path(const std::string& file) { return kFolder + file; }
// The exact text the fake's command log holds for an open of that file, e.g. "open
// /opt/brimfall/The Game.mp3".
std::string opened(const std::string& file) { return "open " + path(file); }

// Starting states a Rig can set up directly on the fake player.
enum class Before { Silent, Playing, Paused };

struct FreshAudio {
    // As a base class this reset runs before the Music member is constructed, so the player Music
    // makes is the one recorded afterwards.
    FreshAudio() { support::audio().reset(); }
};

// One main window's music, brought straight to a state without going
// through the sequences under test; the command log starts empty.
struct Rig : FreshAudio {
    Music music;
    // Declared after music, so it is bound only once Music's constructor has run and reads
    // lastPlayer as that constructor left it.
    support::FakeMusicPlayer& player;

    // count seeds ThemePlayCount, so rotation cases can start at any point of the theme's repeats.
    explicit Rig(Before state = Before::Silent, const std::string& file = kGame, int count = 0)
        : player(*support::audio().lastPlayer)
    {
        music.ProgramFolder = kFolder;
        music.selectFirstTrack();
        // Overwrites the file chosen by selectFirstTrack, letting a case start on any track,
        // including names Music does not know.
        player.fileName = path(file);
        music.ThemePlayCount = count;
        // Playing and paused rigs are opened and played on the fake itself, so none of Music's own
        // sequences runs during setup.
        if (state != Before::Silent) {
            player.open();
            player.play();
            player.notify = true;
        }
        // notify is cleared before the pause, matching the state minimising leaves, as checked in
        // the notify test further down.
        if (state == Before::Paused) {
            player.notify = false;
            player.pause();
        }
        // Setup commands are dropped so the log holds only the sequence under test.
        commands().clear();
    }
    Commands& commands() { return support::audio().log->commands; }
    // Runs f and tells how much virtual time it took.
    uint64_t timed(const std::function<void()>& f)
    {
        // Time is the virtual clock, so the result is the sum of waits the sequence made, e.g.
        // 1000 ms for a rotation.
        uint64_t start = support::clock().now();
        f();
        return support::clock().now() - start;
    }
};

// The track ends ms from now, whatever is running then.
class EndOfTrackAt {
public:
    // One-shot: the timer disables itself before ending the track, so a sequence that keeps
    // pumping timers sees only one end of track.
    EndOfTrackAt(support::FakeMusicPlayer& player, uint32_t ms) : timer_(ms)
    {
        timer_.OnTimer = [this, &player] {
            timer_.setEnabled(false);
            player.endOfTrack();
        };
        timer_.setEnabled(true);
    }

private:
    platform::Timer timer_;
};

TEST(Music, ProgramStartNamesTheFirstTrackAndPlaysItOnlyWhenMusicIsOn)
{
    // Runs once with music on and once with it off; both name the first track, but only the first
    // opens and plays it.
    for (bool playMusic : {true, false}) {
        Rig rig;
        rig.music.startAtProgramStart(playMusic);
        EXPECT_EQ(rig.player.fileName, path(kGame));
        EXPECT_EQ(rig.commands(), (playMusic ? Commands{opened(kGame), "play"} : Commands{}));
        EXPECT_EQ(rig.player.notify, playMusic);
        EXPECT_EQ(rig.player.mode(), playMusic ? PlayerMode::Playing : PlayerMode::NotOpen);
    }
}

TEST(Music, TheEndOfATrackRotates)
{
    struct Case {
        std::string playing;
        int countBefore;
        Commands after;
        std::string fileAfter;
        int countAfter;
    };
    // The Game and Electro Mood alternate; the theme restarts with stop and play while the count
    // is below 3, raising it by one, and at 3 hands over to The Game, leaving the count at 3.
    const Case cases[] = {
        {kGame, 0, {"stop", "close", opened(kElectro), "play"}, path(kElectro), 0},
        {kElectro, 0, {"stop", "close", opened(kGame), "play"}, path(kGame), 0},
        {kTheme, 1, {"stop", "play"}, path(kTheme), 2},
        {kTheme, 2, {"stop", "play"}, path(kTheme), 3},
        {kTheme, 3, {"stop", "close", opened(kGame), "play"}, path(kGame), 3},
        // Names are compared as whole texts: anything else is followed by the menu track.
        {"the game.mp3", 0, {"stop", "close", opened(kGame), "play"}, path(kGame), 0},
        {"The Game.mp3 ", 0, {"stop", "close", opened(kGame), "play"}, path(kGame), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playing + " " + std::to_string(c.countBefore));
        Rig rig(Before::Playing, c.playing, c.countBefore);
        // Every row, including reopens and plain restarts, expects the same 1000 ms.
        uint64_t took = rig.timed([&] { rig.player.endOfTrack(); });
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.fileName, c.fileAfter);
        EXPECT_EQ(rig.music.ThemePlayCount, c.countAfter);
        EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
        EXPECT_TRUE(rig.player.notify);
        EXPECT_EQ(took, 1000u);
    }
}

TEST(Music, TheSwitchToTheInGameTrackHappensOnlyWhilePlaying)
{
    struct Case {
        Before state;
        Commands after;
        PlayerMode modeAfter;
        bool notifyAfter;
        int countAfter;
        uint64_t took;
    };
    // Only a playing player is switched, and it restarts the count at 1; silent and paused ones
    // get no commands and keep the count of 2.
    const Case cases[] = {
        {Before::Playing, {"stop", "close", opened(kTheme), "play"}, PlayerMode::Playing, true, 1, 1000},
        {Before::Silent, {}, PlayerMode::NotOpen, false, 2, 0},
        {Before::Paused, {}, PlayerMode::Paused, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        Rig rig(c.state, kGame, 2);
        // The game that has just started keeps running through both waits.
        platform::Timer gameTick(100);
        int ticks = 0;
        gameTick.OnTimer = [&] { ++ticks; };
        gameTick.setEnabled(true);
        uint64_t took = rig.timed([&] { rig.music.SwitchToInGameTrack(); });
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.mode(), c.modeAfter);
        EXPECT_EQ(rig.player.notify, c.notifyAfter);
        EXPECT_EQ(rig.music.ThemePlayCount, c.countAfter);
        EXPECT_EQ(took, c.took);
        EXPECT_EQ(ticks, int(c.took / 100));
    }
}

TEST(Music, AfterRestoringThePausedMenuTrackGoesOnWhereItWas)
{
    // The switch does nothing while paused, so restoring resumes Electro Mood mid-track with a
    // single play rather than reopening it.
    Rig rig(Before::Paused, kElectro, 0);
    rig.music.SwitchToInGameTrack();
    rig.music.ApplicationEvents1Restore();
    EXPECT_EQ(rig.commands(), Commands{"play"});
    EXPECT_EQ(rig.player.fileName, path(kElectro));
    EXPECT_FALSE(rig.player.atBeginning());
    EXPECT_EQ(rig.music.ThemePlayCount, 0);
}

TEST(Music, ASecondSwitchRestartsTheThemeWhichThenPlaysThreeTimesBeforeTheMenuTracks)
{
    // Starting at count 2 shows the switch reopens the theme from its start and resets the count
    // to 1 instead of continuing.
    Rig rig(Before::Playing, kTheme, 2);
    rig.music.SwitchToInGameTrack();
    EXPECT_EQ(rig.commands(), (Commands{"stop", "close", opened(kTheme), "play"}));
    EXPECT_TRUE(rig.player.atBeginning());
    EXPECT_EQ(rig.music.ThemePlayCount, 1);

    const struct {
        std::string next;
        int count;
    } ends[] = {{kTheme, 2}, {kTheme, 3}, {kGame, 3}, {kElectro, 3}, {kGame, 3}};
    for (const auto& end : ends) {
        rig.player.endOfTrack();
        EXPECT_EQ(rig.player.fileName, path(end.next));
        EXPECT_EQ(rig.music.ThemePlayCount, end.count);
        EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    }
}

TEST(Music, AnEndOfTrackDuringASequencesOwnWaitIsIgnored)
{
    struct Case {
        const char* sequence;
        Before state;
        uint32_t endAt; // ms after the sequence starts
        std::function<void(Rig&)> run;
        Commands after;
        int countAfter;
        bool notifyAfter;
    };
    // In every row the outcome matches the same sequence run without the interrupting end of
    // track: at 100 ms it lands in the sequence's first wait, at 700 ms after the new track has
    // started.
    const Case cases[] = {
        {"switch, old track ends", Before::Playing, 100, [](Rig& r) { r.music.SwitchToInGameTrack(); },
         {"stop", "close", opened(kTheme), "play"}, 1, true},
        {"switch, new track ends", Before::Playing, 700, [](Rig& r) { r.music.SwitchToInGameTrack(); },
         {"stop", "close", opened(kTheme), "play"}, 1, true},
        {"rotation, next track ends", Before::Playing, 700, [](Rig& r) { r.player.endOfTrack(); },
         {"stop", "close", opened(kElectro), "play"}, 0, true},
        {"music on in the settings", Before::Silent, 100, [](Rig& r) { r.music.applyMusicSetting(true); },
         {opened(kGame), "play"}, 0, true},
        {"music off in the settings", Before::Playing, 100, [](Rig& r) { r.music.applyMusicSetting(false); },
         {"stop", "close"}, 0, false},
        {"restore", Before::Paused, 100, [](Rig& r) { r.music.ApplicationEvents1Restore(); }, {"play"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        Rig rig(c.state);
        // Armed before the sequence runs so its timer fires inside the sequence's own waits.
        EndOfTrackAt end(rig.player, c.endAt);
        c.run(rig);
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.notify, c.notifyAfter);
        EXPECT_EQ(rig.music.ThemePlayCount, c.countAfter);
    }
}

TEST(Music, MinimiseAndRestore)
{
    struct Case {
        const char* name;
        Before state;
        bool minimise; // else restore
        Commands after;
        PlayerMode modeAfter;
        bool notifyAfter;
        uint64_t took;
    };
    // Minimise acts only on a playing player and restore only on a paused one; each of those takes
    // 500 ms, the others take no time and log nothing.
    const Case cases[] = {
        {"minimise while silent", Before::Silent, true, {}, PlayerMode::NotOpen, false, 0},
        {"restore while silent", Before::Silent, false, {}, PlayerMode::NotOpen, false, 0},
        {"restore while playing", Before::Playing, false, {}, PlayerMode::Playing, true, 0},
        {"minimise while paused", Before::Paused, true, {}, PlayerMode::Paused, false, 0},
        {"minimise while playing", Before::Playing, true, {"pause"}, PlayerMode::Paused, false, 500},
        {"restore while paused", Before::Paused, false, {"play"}, PlayerMode::Playing, true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.state);
        uint64_t took = rig.timed([&] {
            if (c.minimise)
                rig.music.ApplicationEvents1Minimize();
            else
                rig.music.ApplicationEvents1Restore();
        });
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.mode(), c.modeAfter);
        EXPECT_EQ(rig.player.notify, c.notifyAfter);
        EXPECT_EQ(took, c.took);
    }
}

TEST(Music, NotifyIsOffBeforeTheMinimiseWaitAndStaysOffWhileMinimised)
{
    Rig rig(Before::Playing);
    bool notifyDuringWait = true;
    // The probe fires 100 ms into the 500 ms minimise wait, catching notify while the sequence is
    // still running.
    platform::Timer probe(100);
    probe.OnTimer = [&] {
        probe.setEnabled(false);
        notifyDuringWait = rig.player.notify;
    };
    probe.setEnabled(true);
    rig.music.ApplicationEvents1Minimize();
    EXPECT_FALSE(notifyDuringWait);
    // A minute of virtual time shows nothing turns notify back on while the window stays
    // minimised.
    support::clock().advance(60000);
    EXPECT_FALSE(rig.player.notify);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Paused);
}

TEST(Music, TheMusicSettingStartsOrStopsOnlyWhenItMustChange)
{
    struct Case {
        const char* name;
        Before state;
        std::string file;
        bool playMusic;
        Commands after;
        PlayerMode modeAfter;
        bool notifyAfter;
        uint64_t took;
    };
    // Changes act only when the setting disagrees with the player, taking 200 ms; the file and the
    // count of 2 are kept, so turning music on with the theme current reopens the theme.
    const Case cases[] = {
        {"off while playing", Before::Playing, kGame, false, {"stop", "close"}, PlayerMode::NotOpen, false, 200},
        {"off while silent", Before::Silent, kGame, false, {}, PlayerMode::NotOpen, false, 0},
        {"on while playing", Before::Playing, kGame, true, {}, PlayerMode::Playing, true, 0},
        {"on while silent", Before::Silent, kElectro, true, {opened(kElectro), "play"}, PlayerMode::Playing, true,
         200},
        {"on with the theme current", Before::Silent, kTheme, true, {opened(kTheme), "play"}, PlayerMode::Playing,
         true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.state, c.file, 2);
        uint64_t took = rig.timed([&] { rig.music.applyMusicSetting(c.playMusic); });
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.mode(), c.modeAfter);
        EXPECT_EQ(rig.player.notify, c.notifyAfter);
        EXPECT_EQ(rig.player.fileName, path(c.file));
        EXPECT_EQ(rig.music.ThemePlayCount, 2);
        EXPECT_EQ(took, c.took);
    }
}

TEST(Music, ATrackThatCannotBeOpenedShowsTheErrorAndLeavesTheMusicSilent)
{
    struct Case {
        const char* name;
        Before state;
        std::string missing;
        std::function<void(Rig&)> run;
        bool reachesCaller; // else shown by the music itself
        Commands after;
    };
    const Case cases[] = {
        {"switch", Before::Playing, kTheme, [](Rig& r) { r.music.SwitchToInGameTrack(); }, true,
         {"stop", "close", opened(kTheme)}},
        {"rotation", Before::Playing, kElectro, [](Rig& r) { r.player.endOfTrack(); }, false,
         {"stop", "close", opened(kElectro)}},
        {"music on in the settings", Before::Silent, kGame, [](Rig& r) { r.music.applyMusicSetting(true); }, true,
         {opened(kGame)}},
        {"program start", Before::Silent, kGame, [](Rig& r) { r.music.startAtProgramStart(true); }, false,
         {opened(kGame)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.state, kGame, 0);
        // Opening this path fails in the fake, and the error dialog is expected rather than
        // treated as a test failure.
        support::audio().log->unplayable.insert(path(c.missing));
        support::dialogs().expectError();
        size_t errorsBefore = support::dialogs().errors().size();

        // guarded reports false when the error reached it, which the two rows marked reachesCaller
        // require; the other two must report the error themselves.
        bool callerGoesOn = platform::guarded([&] { c.run(rig); });

        EXPECT_EQ(callerGoesOn, !c.reachesCaller);
        ASSERT_EQ(support::dialogs().errors().size(), errorsBefore + 1);
        // Exactly one new error is shown, and it names the track that failed.
        EXPECT_NE(support::dialogs().errors().back().find(path(c.missing)), std::string::npos);
        EXPECT_EQ(rig.commands(), c.after);
        EXPECT_EQ(rig.player.mode(), PlayerMode::NotOpen);
        EXPECT_FALSE(rig.player.notify);
        // Even the switch, which on success sets the count to 1, leaves it at 0 when the theme
        // cannot be opened.
        EXPECT_EQ(rig.music.ThemePlayCount, 0);
        // A stray notification finds the switch off: no rotation follows.
        rig.commands().clear();
        // Calling the notify handler directly checks the end-of-track handling is inert after a
        // failure.
        rig.music.MediaPlayer1Notify();
        EXPECT_TRUE(rig.commands().empty());
    }
}

// The music of the start while the sound system still opens beside it: from
// the start on the player reports the mode its commands give, so a quick
// Start, minimising and music off and on act as they would on an open one,
// and once it is open the track that those commands left plays.
TEST(Music, WhileTheSoundSystemOpensTheMusicActsOnTheModeItsCommandsGive)
{
    // Real shipped tracks, since the backend opened later is built from these paths.
    const std::string folder = std::string(BRIMFALL_DIST_DIR) + "/";
    platform::DeferredAudio deferred;
    // Music made after this gets its player from DeferredAudio; the fake is put back at the end so
    // later tests see it again.
    platform::setAudio(&deferred);
    auto opened = [&](const char* file) { return "open " + folder + file; };
    {
        Music music;
        music.ProgramFolder = folder;
        music.selectFirstTrack();
        music.startAtProgramStart(true);
        EXPECT_EQ(music.MediaPlayer1->mode(), PlayerMode::Playing);
        EXPECT_TRUE(music.MediaPlayer1->notify);

        music.SwitchToInGameTrack(); // a quick Start
        EXPECT_EQ(music.ThemePlayCount, 1);
        EXPECT_EQ(music.MediaPlayer1->fileName, folder + kTheme);
        music.ApplicationEvents1Minimize();
        EXPECT_EQ(music.MediaPlayer1->mode(), PlayerMode::Paused);
        music.ApplicationEvents1Restore();
        music.applyMusicSetting(false);
        EXPECT_EQ(music.MediaPlayer1->mode(), PlayerMode::NotOpen);
        music.applyMusicSetting(true);
        EXPECT_EQ(music.MediaPlayer1->mode(), PlayerMode::Playing);
        // None of these calls reached the shared fake backend: the deferred player only tracked
        // the mode they gave.
        EXPECT_TRUE(support::audio().log->commands.empty());

        auto real = std::make_unique<support::FakeAudio>();
        // A reference is kept because ownership of the backend moves into the deferred audio once
        // the factory runs.
        support::FakeAudio& fake = *real;
        deferred.openInBackground([&real] { return std::unique_ptr<platform::Audio>(std::move(real)); });
        ASSERT_TRUE(support::clock().pumpUntil([&] { return deferred.isOpen(); }));
        // Only the net result is replayed, the theme opened and played, not the history of pauses,
        // stops and restarts.
        EXPECT_EQ(fake.log->commands, (Commands{opened(kTheme), "play"}));
        EXPECT_EQ(music.MediaPlayer1->mode(), PlayerMode::Playing);

        // The real player's end of track drives the rotation.
        fake.lastPlayer->endOfTrack();
        EXPECT_EQ(music.ThemePlayCount, 2);
        // The restart adds stop and play with no reopen, as in the rotation table.
        EXPECT_EQ(fake.log->commands, (Commands{opened(kTheme), "play", "stop", "play"}));
    }
    platform::setAudio(&support::audio());
}

} // namespace
