#include "platform/SdlAudio.h"
#include "platform/Errors.h"
#include "platform/Resources.h"
#include "platform/SilentMusicPlayer.h"
#include "platform/Text1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

namespace platform {
namespace {

constexpr int kSoundChannel = 0;
// Samples per mixing round: the mixer's thread wakes once a round (about
// 11 times a second), and a sound starts at most that late.
constexpr int kMixerChunk = 4096;

// The mixer has one music stream and one finished-hook: the player that
// plays last owns them.
class SdlMusicPlayer;
std::mutex g_ownerLock;
SdlMusicPlayer* g_owner = nullptr;

class SdlMusicPlayer : public MusicPlayer {
public:
    SdlMusicPlayer() = default;

    ~SdlMusicPlayer() override
    {
        close();
        std::lock_guard lock(g_ownerLock);
        if (g_owner == this)
            g_owner = nullptr;
    }

    void open() override
    {
        close();
        QString path = pathToQString(fileName);
        if (!QFile::exists(path))
            throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": file not found.");
        music_ = Mix_LoadMUS(QFile::encodeName(path).constData());
        if (!music_)
            throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": " +
                             SDL_GetError());
        mode_ = PlayerMode::Stopped;
    }

    void play() override
    {
        if (mode_ == PlayerMode::NotOpen)
            return;
        if (mode_ == PlayerMode::Paused) {
            mode_ = PlayerMode::Playing;
            if (music_)
                Mix_ResumeMusic();
            return;
        }
        mode_ = PlayerMode::Playing;
        if (!music_)
            return;
        {
            std::lock_guard lock(g_ownerLock);
            g_owner = this;
        }
        if (Mix_PlayMusic(music_, 0) != 0)
            mode_ = PlayerMode::Stopped;
    }

    void stop() override
    {
        if (mode_ == PlayerMode::NotOpen)
            return;
        mode_ = PlayerMode::Stopped; // set first: the halt's own finished-hook is then ignored
        if (music_ && ownsMixer())
            Mix_HaltMusic();
    }

    void pause() override
    {
        if (mode_ != PlayerMode::Playing)
            return;
        mode_ = PlayerMode::Paused;
        if (music_ && ownsMixer())
            Mix_PauseMusic();
    }

    void close() override
    {
        stop();
        if (music_)
            Mix_FreeMusic(music_);
        music_ = nullptr;
        mode_ = PlayerMode::NotOpen;
    }

    PlayerMode mode() const override { return mode_; }

    // From the mixer's thread: hand the end over to the main thread. The
    // call is dropped when the player is gone by then.
    static void finishedHook()
    {
        std::lock_guard lock(g_ownerLock);
        if (SdlMusicPlayer* self = g_owner)
            QMetaObject::invokeMethod(&self->receiver_, [self] { self->trackEnded(); }, Qt::QueuedConnection);
    }

private:
    bool ownsMixer()
    {
        std::lock_guard lock(g_ownerLock);
        return g_owner == this;
    }

    void trackEnded()
    {
        // A halt, a new play or a pause since then make it stale.
        if (mode_ != PlayerMode::Playing || Mix_PlayingMusic())
            return;
        mode_ = PlayerMode::Stopped;
        if (onNotify) {
            auto handler = onNotify;
            handler();
        }
    }

    Mix_Music* music_ = nullptr;
    PlayerMode mode_ = PlayerMode::NotOpen;
    QObject receiver_;
};

bool openMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kMixerChunk) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

SdlAudio::SdlAudio()
{
    // SDL would otherwise take over SIGINT and SIGTERM, and the game would
    // no longer end when the system asks it to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No sound device: nothing is opened, decoded or mixed; the music
    // players keep time by the clock (SilentMusicPlayer).
    open_ = openMixer();
    if (!open_)
        return;
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(1);
    Mix_HookMusicFinished(&SdlMusicPlayer::finishedHook);
    if (const char* name = SDL_GetCurrentAudioDriver())
        driver_ = name;
}

SdlAudio::~SdlAudio()
{
    if (!open_)
        return;
    Mix_HaltChannel(-1);
    Mix_HookMusicFinished(nullptr);
    for (auto& [name, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<MusicPlayer> SdlAudio::createMusicPlayer()
{
    if (!open_)
        return std::make_unique<SilentMusicPlayer>();
    return std::make_unique<SdlMusicPlayer>();
}

Mix_Chunk* SdlAudio::chunk(const std::string& name)
{
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = chunks_.find(key);
    if (it != chunks_.end())
        return it->second;
    Mix_Chunk* loaded = nullptr;
    QByteArray data = soundResource(name);
    if (!data.isEmpty()) {
        // The mixer copies and converts the samples, so the bytes may go.
        SDL_RWops* rw = SDL_RWFromConstMem(data.constData(), int(data.size()));
        loaded = Mix_LoadWAV_RW(rw, 1);
    }
    chunks_[key] = loaded;
    return loaded;
}

void SdlAudio::playSound(const std::string& name)
{
    if (!open_)
        return;
    if (Mix_Chunk* c = chunk(name))
        Mix_PlayChannel(kSoundChannel, c, 0);
}

} // namespace platform
