// The sound module: SDL2_mixer behind the plain table of SoundModule.h.
#include "platform/soundmodule/SoundModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

constexpr int kSoundChannel = 0;
// Samples per mixing round: the mixer's thread wakes once a round (about
// 11 times a second), and a sound starts at most that late.
constexpr int kMixerChunk = 4096;

const char* openDevice()
{
    // SDL would otherwise take over SIGINT and SIGTERM, and the game would
    // no longer end when the system asks it to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kMixerChunk) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(1);
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

void closeDevice()
{
    Mix_HaltChannel(-1);
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* lastError() { return SDL_GetError(); }

void* loadMusic(const char* path) { return Mix_LoadMUS(path); }
void freeMusic(void* music) { Mix_FreeMusic(static_cast<Mix_Music*>(music)); }
int playMusic(void* music) { return Mix_PlayMusic(static_cast<Mix_Music*>(music), 0); }
void pauseMusic() { Mix_PauseMusic(); }
void resumeMusic() { Mix_ResumeMusic(); }
void haltMusic() { Mix_HaltMusic(); }
int musicPlaying() { return Mix_PlayingMusic(); }
void setMusicFinished(void (*hook)()) { Mix_HookMusicFinished(hook); }

void* loadSound(const void* bytes, int size)
{
    // The mixer copies and converts the samples, so the bytes may go.
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, size), 1);
}
void freeSound(void* sound) { Mix_FreeChunk(static_cast<Mix_Chunk*>(sound)); }
void playSound(void* sound) { Mix_PlayChannel(kSoundChannel, static_cast<Mix_Chunk*>(sound), 0); }
void haltSounds() { Mix_HaltChannel(-1); }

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
