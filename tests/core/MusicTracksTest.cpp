#include "platform/SdlAudio.h"

#include <QFile>
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The shipped tracks decode to their end on the real mixer (SDL's dummy
// driver). Playing 80 seconds would take 80 seconds, so each play starts
// close to the end.
// The mixer open on its device for as long as it lives. The game's sound
// system closes its device while nothing of its own sounds, so these calls
// straight into the mixer open it themselves.
struct OpenMixer {
    OpenMixer()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        open = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 4096) == 0;
        Mix_Init(MIX_INIT_MP3);
    }
    ~OpenMixer()
    {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool open = false;
};

TEST(MusicTracks, EachShippedTrackIsLongEnoughAndPlaysToItsEnd)
{
    OpenMixer mixer;
    ASSERT_TRUE(mixer.open) << Mix_GetError();
    for (const char* track : {"The Game.mp3", "Electro Mood.mp3", "Stomra Theme.mp3"}) {
        const QByteArray path = QFile::encodeName(QString(BRIMFALL_DIST_DIR) + "/" + track);
        Mix_Music* music = Mix_LoadMUS(path.constData());
        ASSERT_NE(music, nullptr) << track << ": " << Mix_GetError();
        const double length = Mix_MusicDuration(music);
        EXPECT_GE(length, 60.0) << track;
        ASSERT_EQ(Mix_PlayMusic(music, 0), 0) << track;
        ASSERT_EQ(Mix_SetMusicPosition(length - 0.3), 0) << track;
        int waited = 0;
        while (Mix_PlayingMusic() && waited < 3000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            waited += 20;
        }
        EXPECT_FALSE(Mix_PlayingMusic()) << track << " did not reach its end";
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
}

} // namespace

namespace {

TEST(GameSoundsOnTheMixer, ASoundPlaysFromTheResourcesAndANewOneStopsIt)
{
    platform::SdlAudio sdl{BRIMFALL_DIST_DIR "/"};
    ASSERT_FALSE(sdl.driver().empty());
    sdl.playSound("Levelup"); // five seconds long
    EXPECT_TRUE(Mix_Playing(0));
    Mix_Chunk* first = Mix_GetChunk(0);
    sdl.playSound("plock"); // any case
    EXPECT_TRUE(Mix_Playing(0));
    EXPECT_NE(Mix_GetChunk(0), first) << "one channel: the new sound took it over";
    EXPECT_EQ(Mix_AllocateChannels(-1), 1);
    int waited = 0;
    while (Mix_Playing(0) && waited < 2000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waited += 20;
    }
    EXPECT_FALSE(Mix_Playing(0)) << "Plock is a quarter second long";
}

} // namespace
