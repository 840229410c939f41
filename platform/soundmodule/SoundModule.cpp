// The sound module: SDL2_mixer behind the plain table of SoundModule.h.
//
// The device rests while nothing sounds: a paused device would still take
// a stream of silence (SDL keeps its mixing thread running and feeds the
// device), so resting means closing it, and the mixer's thread with it.
// A sound or music opens it again on the spot, which takes far less than a
// mixing round. Closing waits for the device to drain (about three mixing
// rounds), so it runs on a thread of its own, once nothing has sounded for
// a while; a sound asked for meanwhile does not wait for it on the game's
// thread, but sounds as soon as the device is open again.
#include "platform/soundmodule/SoundModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kSoundChannel = 0;
// Samples per mixing round: the mixer's thread wakes once a round (about
// 11 times a second), and a sound starts at most that late on an open
// device. Smaller rounds cost processor time whenever music plays.
constexpr int kMixerChunk = 4096;

// Every call into the mixer, from the game's thread or the rester's. The
// mixer's own thread never takes it: its hooks only signal.
std::mutex g_mixer;
bool g_awake = false;
Mix_Music* g_current = nullptr; // the music played last
void (*g_musicFinished)() = nullptr;
// The music that was paused when the device went to rest, and where.
Mix_Music* g_pausedAtRest = nullptr;
double g_pausedAt = 0;

// The rester: woken whenever something may have gone quiet.
std::mutex g_signalLock;
std::condition_variable g_signal;
bool g_quieter = false;
bool g_stopRester = false;
Mix_Chunk* g_soundDuringRest = nullptr;
std::thread g_rester;
int g_restAfterMs = 0;

void signalQuieter()
{
    {
        std::lock_guard lock(g_signalLock);
        g_quieter = true;
    }
    g_signal.notify_one();
}

void channelDone(int) { signalQuieter(); }

bool wake()
{
    if (g_awake)
        return true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kMixerChunk) != 0)
        return false;
    Mix_AllocateChannels(1);
    Mix_ChannelFinished(channelDone);
    Mix_HookMusicFinished(g_musicFinished);
    g_awake = true;
    // Should nothing come of the waking, the device rests again.
    signalQuieter();
    return true;
}

bool silent()
{
    return Mix_Playing(-1) == 0 && (Mix_PlayingMusic() == 0 || Mix_PausedMusic() != 0);
}

void rest()
{
    if (g_current && Mix_PlayingMusic() && Mix_PausedMusic()) {
        g_pausedAtRest = g_current;
        g_pausedAt = Mix_GetMusicPosition(g_current);
    }
    // The halt of the paused music that the close makes is no end of track.
    Mix_HookMusicFinished(nullptr);
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    g_awake = false;
}

// Rests the device once it has been silent for the whole waiting time; each
// new quiet moment starts the wait anew. Plays a sound that came while it
// held the mixer.
void restWhenQuiet()
{
    std::unique_lock signal(g_signalLock);
    for (;;) {
        g_signal.wait(signal, [] { return g_quieter || g_stopRester || g_soundDuringRest; });
        bool quiet = false;
        while (g_quieter && !g_stopRester && !g_soundDuringRest) {
            g_quieter = false;
            quiet = !g_signal.wait_for(signal, std::chrono::milliseconds(g_restAfterMs),
                                       [] { return g_quieter || g_stopRester || g_soundDuringRest; });
        }
        if (g_stopRester)
            return;
        signal.unlock();
        {
            std::lock_guard mixer(g_mixer);
            if (quiet && g_awake && silent())
                rest();
            Mix_Chunk* late = nullptr;
            {
                std::lock_guard taken(g_signalLock);
                std::swap(late, g_soundDuringRest);
            }
            if (late && wake())
                Mix_PlayChannel(kSoundChannel, late, 0);
        }
        signal.lock();
    }
}

const char* openDevice(int restAfterMs)
{
    // SDL would otherwise take over SIGINT and SIGTERM, and the game would
    // no longer end when the system asks it to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    std::lock_guard mixer(g_mixer);
    // Opened once to learn that there is a device; it rests until
    // something sounds.
    if (!wake()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3);
    const char* driver = SDL_GetCurrentAudioDriver();
    rest();
    g_restAfterMs = restAfterMs;
    g_quieter = false;
    g_stopRester = false;
    g_rester = std::thread(restWhenQuiet);
    return driver ? driver : "";
}

void closeDevice()
{
    {
        std::lock_guard lock(g_signalLock);
        g_stopRester = true;
    }
    g_signal.notify_one();
    if (g_rester.joinable())
        g_rester.join();
    std::lock_guard mixer(g_mixer);
    if (g_awake) {
        Mix_HaltChannel(-1);
        rest();
    }
    g_current = g_pausedAtRest = nullptr;
    g_soundDuringRest = nullptr;
    g_musicFinished = nullptr;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* lastError() { return SDL_GetError(); }

void* loadMusic(const char* path)
{
    std::lock_guard mixer(g_mixer);
    return Mix_LoadMUS(path);
}

void freeMusic(void* music)
{
    std::lock_guard mixer(g_mixer);
    if (g_current == music)
        g_current = nullptr;
    if (g_pausedAtRest == music)
        g_pausedAtRest = nullptr;
    Mix_FreeMusic(static_cast<Mix_Music*>(music));
}

int playMusic(void* music)
{
    std::lock_guard mixer(g_mixer);
    g_pausedAtRest = nullptr;
    if (!wake())
        return -1;
    g_current = static_cast<Mix_Music*>(music);
    return Mix_PlayMusic(g_current, 0);
}

void pauseMusic()
{
    std::lock_guard mixer(g_mixer);
    if (g_awake)
        Mix_PauseMusic();
    signalQuieter();
}

void resumeMusic()
{
    std::lock_guard mixer(g_mixer);
    if (Mix_Music* music = g_pausedAtRest) {
        // Played on from where it paused, on the device woken again.
        g_pausedAtRest = nullptr;
        if (wake())
            Mix_FadeInMusicPos(music, 0, 0, g_pausedAt);
    } else if (g_awake) {
        Mix_ResumeMusic();
    }
}

void haltMusic()
{
    std::lock_guard mixer(g_mixer);
    g_pausedAtRest = nullptr;
    if (g_awake)
        Mix_HaltMusic();
    signalQuieter();
}

int musicPlaying()
{
    std::lock_guard mixer(g_mixer);
    if (!g_awake)
        return g_pausedAtRest != nullptr;
    return Mix_PlayingMusic();
}

void setMusicFinished(void (*hook)())
{
    std::lock_guard mixer(g_mixer);
    g_musicFinished = hook;
    if (g_awake)
        Mix_HookMusicFinished(hook);
}

void* loadSound(const void* bytes, int size)
{
    std::lock_guard mixer(g_mixer);
    // The mixer converts the samples to the device's format, so it needs
    // the device; the sound is played right after.
    if (!wake())
        return nullptr;
    // The mixer copies and converts the samples, so the bytes may go.
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, size), 1);
}

void freeSound(void* sound)
{
    std::lock_guard mixer(g_mixer);
    Mix_FreeChunk(static_cast<Mix_Chunk*>(sound));
}

void playSound(void* sound)
{
    std::unique_lock mixer(g_mixer, std::try_to_lock);
    if (!mixer) {
        // The rester holds the mixer, closing the device: it plays the
        // sound once it is done.
        {
            std::lock_guard signal(g_signalLock);
            g_soundDuringRest = static_cast<Mix_Chunk*>(sound);
        }
        g_signal.notify_one();
        return;
    }
    if (wake())
        Mix_PlayChannel(kSoundChannel, static_cast<Mix_Chunk*>(sound), 0);
}

void haltSounds()
{
    std::lock_guard mixer(g_mixer);
    {
        std::lock_guard signal(g_signalLock);
        g_soundDuringRest = nullptr;
    }
    if (g_awake)
        Mix_HaltChannel(-1);
}

const BrimfallSoundModuleTable kTable = {
    BRIMFALL_SOUND_MODULE_VERSION,
    openDevice,
    closeDevice,
    lastError,
    loadMusic,
    freeMusic,
    playMusic,
    pauseMusic,
    resumeMusic,
    haltMusic,
    musicPlaying,
    setMusicFinished,
    loadSound,
    freeSound,
    playSound,
    haltSounds,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const BrimfallSoundModuleTable* BrimfallSoundModule()
{
    return &kTable;
}
