/*
 * Plays music and short sounds through the function table of a separately loaded sound module, or
 * stays silent. The constructor loads the module only where a sound device may exist, opens the
 * device and installs the mixer's music-finished hook; if any step fails, players are clock-driven
 * SilentMusicPlayers and sounds are dropped. Sounds are decoded on first use and kept by
 * lower-case name until destruction. Music players share the mixer's single stream: g_owner,
 * guarded by g_ownerLock, marks the player that last started playing, and only that player halts
 * or pauses the stream or receives its end.
 */
#include "platform/SdlAudio.h"
#include "platform/core/Errors.h"
#include "platform/Resources.h"
#include "platform/SilentMusicPlayer.h"
#include "platform/core/ProgramModule.h"
#include "platform/soundmodule/SoundModule.h"
#include "platform/core/Text1252.h"

#include <QFile>
#include <QObject>
#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <mutex>

namespace platform {
namespace {

// The mixer has one music stream and one finished-hook: the player that
// plays last owns them.
class SdlMusicPlayer;
// Taken by the mixer's thread in finishedHook and by the main thread in the players.
std::mutex g_ownerLock;
SdlMusicPlayer* g_owner = nullptr;

class SdlMusicPlayer : public MusicPlayer {
public:
    // Keeps a reference to the module's table, not a copy of it.
    explicit SdlMusicPlayer(const BrimfallSoundModuleTable& sound) : sound_(sound) {}

    ~SdlMusicPlayer() override
    {
        // Halting and freeing come before ownership is dropped, so the stream no longer belongs to
        // a player that is going away.
        close();
        std::lock_guard lock(g_ownerLock);
        if (g_owner == this)
            g_owner = nullptr;
    }

    void open() override
    {
        // Any earlier track is freed first; if the new file fails, the player stays NotOpen.
        close();
        QString path = pathToQString(fileName);
        if (!QFile::exists(path))
            throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": file not found.");
        // The path is converted to the file system's encoding for the module's C loader.
        music_ = sound_.loadMusic(QFile::encodeName(path).constData());
        if (!music_)
            throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": " +
                             sound_.lastError());
        mode_ = PlayerMode::Stopped;
    }

    void play() override
    {
        if (mode_ == PlayerMode::NotOpen)
            return;
        // A paused track resumes where it stopped instead of starting again from the beginning.
        if (mode_ == PlayerMode::Paused) {
            mode_ = PlayerMode::Playing;
            if (music_)
                sound_.resumeMusic();
            return;
        }
        mode_ = PlayerMode::Playing;
        if (!music_)
            return;
        {
            std::lock_guard lock(g_ownerLock);
            // Ownership is taken before the track starts, so the finished hook of this play
            // reaches this player.
            g_owner = this;
        }
        // A nonzero result means the track did not start: the player goes back to Stopped and
        // sends no notification.
        if (sound_.playMusic(music_) != 0)
            mode_ = PlayerMode::Stopped;
    }

    void stop() override
    {
        if (mode_ == PlayerMode::NotOpen)
            return;
        mode_ = PlayerMode::Stopped; // set first: the halt's own finished-hook is then ignored
        // Only the owner halts, so a player that has lost the stream does not stop another
        // player's music.
        if (music_ && ownsMixer())
            sound_.haltMusic();
    }

    void pause() override
    {
        if (mode_ != PlayerMode::Playing)
            return;
        mode_ = PlayerMode::Paused;
        // Only the owner pauses the mixer, so another player's music keeps sounding.
        if (music_ && ownsMixer())
            sound_.pauseMusic();
    }

    void close() override
    {
        stop();
        if (music_)
            sound_.freeMusic(music_);
        music_ = nullptr;
        mode_ = PlayerMode::NotOpen;
    }

    PlayerMode mode() const override { return mode_; }

    // From the mixer's thread: hand the end over to the main thread. The
    // call is dropped when the player is gone by then.
    static void finishedHook()
    {
        std::lock_guard lock(g_ownerLock);
        // The queued call runs later on the receiver's thread, not on the mixer's thread.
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
        if (mode_ != PlayerMode::Playing || sound_.musicPlaying())
            return;
        mode_ = PlayerMode::Stopped;
        if (onNotify) {
            // The copy keeps the handler alive while it runs, even if the handler reassigns
            // onNotify.
            auto handler = onNotify;
            handler();
        }
    }

    const BrimfallSoundModuleTable& sound_;
    void* music_ = nullptr;
    PlayerMode mode_ = PlayerMode::NotOpen;
    // Gives queued calls a target that is destroyed together with the player.
    QObject receiver_;
};

} // namespace

SdlAudio::SdlAudio(const std::string& moduleFolder, const SoundDeviceTraces& traces, int restAfterMs)
{
    // Without any trace of a device, the module is never loaded and the object stays silent.
    if (!MayHaveSoundDevice(traces))
        return;
    const BrimfallSoundModuleTable* table = nullptr;
    library_ = OpenProgramModule(moduleFolder, BRIMFALL_SOUND_MODULE_FILE, BRIMFALL_SOUND_MODULE_ENTRY,
                                 BRIMFALL_SOUND_MODULE_VERSION, table);
    if (!library_)
        return;
    // Returns the driver's name, or null when no device opens.
    const char* driver = table->openDevice(restAfterMs);
    if (!driver) {
        // No sound device: the players keep time by the clock
        // (SilentMusicPlayer), and the sound libraries need not stay loaded.
        dlclose(library_);
        library_ = nullptr;
        return;
    }
    sound_ = table;
    driver_ = driver;
    // A single hook serves every player; finishedHook passes the end on through g_owner.
    sound_->setMusicFinished(&SdlMusicPlayer::finishedHook);
}

SdlAudio::~SdlAudio()
{
    if (!sound_)
        return;
    // Sounds are halted and the hook removed before the chunks are freed and the device is closed;
    // the library is unloaded last because the table's functions live in it.
    sound_->haltSounds();
    sound_->setMusicFinished(nullptr);
    for (auto& [name, chunk] : chunks_)
        if (chunk)
            sound_->freeSound(chunk);
    sound_->closeDevice();
    dlclose(library_);
}

std::unique_ptr<MusicPlayer> SdlAudio::createMusicPlayer()
{
    if (!sound_)
        return std::make_unique<SilentMusicPlayer>();
    return std::make_unique<SdlMusicPlayer>(*sound_);
}

void* SdlAudio::chunk(const std::string& name)
{
    std::string key = name;
    // "Plock" and "PLOCK" share one entry, just as the resource lookup ignores case.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = chunks_.find(key);
    if (it != chunks_.end())
        return it->second;
    void* loaded = nullptr;
    QByteArray data = soundResource(name);
    if (!data.isEmpty())
        loaded = sound_->loadSound(data.constData(), int(data.size()));
    // A missing or undecodable sound is kept as null too, so it is not looked up or decoded again.
    chunks_[key] = loaded;
    return loaded;
}

void SdlAudio::playSound(const std::string& name)
{
    if (!sound_)
        return;
    // Silent or unknown sounds are dropped without an error.
    if (void* c = chunk(name))
        sound_->playSound(c);
}

} // namespace platform
