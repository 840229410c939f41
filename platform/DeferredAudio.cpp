#include "platform/DeferredAudio.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"
#include "platform/SilentMusicPlayer.h"

#include <algorithm>

namespace platform {

class DeferredAudio::Player : public MusicPlayer {
public:
    explicit Player(DeferredAudio& owner) : owner_(&owner) { owner_->players_.push_back(this); }

    ~Player() override
    {
        if (owner_)
            std::erase(owner_->players_, this);
    }

    void open() override
    {
        if (real_) {
            real_->fileName = fileName;
            real_->open();
            return;
        }
        mode_ = PlayerMode::NotOpen;
        // Raises the error that the real player would raise.
        SilentMusicPlayer::readTrackLength(fileName);
        openedFile_ = fileName;
        mode_ = PlayerMode::Stopped;
    }

    void play() override
    {
        if (real_)
            real_->play();
        else if (mode_ != PlayerMode::NotOpen)
            mode_ = PlayerMode::Playing;
    }

    void stop() override
    {
        if (real_)
            real_->stop();
        else if (mode_ != PlayerMode::NotOpen)
            mode_ = PlayerMode::Stopped;
    }

    void pause() override
    {
        if (real_)
            real_->pause();
        else if (mode_ == PlayerMode::Playing)
            mode_ = PlayerMode::Paused;
    }

    void close() override
    {
        if (real_)
            real_->close();
        else
            mode_ = PlayerMode::NotOpen;
    }

    PlayerMode mode() const override { return real_ ? real_->mode() : mode_; }

    // On the main thread, once the sound system is open: the real player
    // takes over where the commands so far left this one. Nothing has
    // sounded yet, so that is what carrying them out in order would give.
    void takeOver(Audio& audio)
    {
        owner_ = nullptr; // no longer in the owner's list
        real_ = audio.createMusicPlayer();
        real_->onNotify = [this] {
            if (onNotify) {
                auto handler = onNotify; // the handler may open another track
                handler();
            }
        };
        if (mode_ == PlayerMode::NotOpen)
            return;
        real_->fileName = openedFile_;
        // From the event loop: a track that the real player cannot open
        // shows the error box, as at an open.
        if (!guarded([this] { real_->open(); }))
            return;
        if (mode_ != PlayerMode::Stopped)
            real_->play();
        if (mode_ == PlayerMode::Paused)
            real_->pause();
    }

    void forget() { owner_ = nullptr; }

private:
    DeferredAudio* owner_;
    std::unique_ptr<MusicPlayer> real_;
    PlayerMode mode_ = PlayerMode::NotOpen;
    std::string openedFile_;
};

DeferredAudio::DeferredAudio() = default;

DeferredAudio::~DeferredAudio()
{
    if (opening_.joinable())
        opening_.join();
    for (Player* player : players_)
        player->forget();
}

void DeferredAudio::openInBackground(Opener opener)
{
    if (opening_.joinable() || real_)
        return;
    opening_ = std::thread([this, opener = std::move(opener)] {
        std::unique_ptr<Audio> audio = opener();
        {
            std::lock_guard lock(openedLock_);
            opened_ = std::move(audio);
        }
        QMetaObject::invokeMethod(
            &receiver_,
            [this] {
                opening_.join();
                std::unique_ptr<Audio> ready;
                {
                    std::lock_guard lock(openedLock_);
                    ready = std::move(opened_);
                }
                takeOver(std::move(ready));
            },
            Qt::QueuedConnection);
    });
}

void DeferredAudio::openNow(std::unique_ptr<Audio> audio)
{
    if (opening_.joinable() || real_)
        return;
    takeOver(std::move(audio));
}

void DeferredAudio::takeOver(std::unique_ptr<Audio> audio)
{
    real_ = std::move(audio);
    if (!real_) // an opener that gave nothing: the players stay as they are
        return;
    // One at a time: a box about a track that cannot be opened lets other
    // handlers run, and a player may go meanwhile.
    while (!players_.empty()) {
        Player* player = players_.front();
        players_.erase(players_.begin());
        player->takeOver(*real_);
    }
    if (waitingSound_ && TickCount() - waitingSince_ <= kLateSoundMs)
        real_->playSound(*waitingSound_);
    waitingSound_.reset();
}

std::unique_ptr<MusicPlayer> DeferredAudio::createMusicPlayer()
{
    if (real_)
        return real_->createMusicPlayer();
    return std::make_unique<Player>(*this);
}

void DeferredAudio::playSound(const std::string& name)
{
    if (real_) {
        real_->playSound(name);
        return;
    }
    // One sound channel: a newer sound would have stopped this one anyway.
    waitingSound_ = name;
    waitingSince_ = TickCount();
}

} // namespace platform
