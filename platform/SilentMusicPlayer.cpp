#include "platform/SilentMusicPlayer.h"
#include "platform/core/Errors.h"
#include "platform/core/Text1252.h"
#include "platform/TrackLength.h"

#include <QFile>
#include <algorithm>

namespace platform {
namespace {

// Bytes from where the audio starts enough for the encoder's first frame
// and the header of the frame after it.
constexpr qint64 kFirstFramesBytes = 8192;

std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// The length that the encoder wrote into the file's head: the program's own
// tracks carry it, and the start then reads a few kilobytes, not the track.
std::optional<uint32_t> headerLength(QFile& file)
{
    const size_t start = audioStart(view(file.read(10)));
    if (qint64(start) >= file.size() || !file.seek(qint64(start)))
        return std::nullopt;
    return encoderTrackLengthMs(view(file.read(kFirstFramesBytes)));
}

} // namespace

SilentMusicPlayer::SilentMusicPlayer() : end_(0)
{
    end_.OnTimer = [this] { ended(); };
}

uint32_t SilentMusicPlayer::readTrackLength(const std::string& fileName)
{
    QFile file(pathToQString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": file not found.");
    std::optional<uint32_t> length = headerLength(file);
    if (!length) {
        file.seek(0);
        const QByteArray bytes = file.readAll();
        length = trackLengthMs(view(bytes));
    }
    if (!length)
        throw MediaError("Cannot open the music file \"" + text1252FromPath(fileName) + "\": no audio in it.");
    return *length;
}

void SilentMusicPlayer::open()
{
    close();
    length_ = readTrackLength(fileName);
    mode_ = PlayerMode::Stopped;
}

void SilentMusicPlayer::play()
{
    if (mode_ == PlayerMode::NotOpen)
        return;
    if (mode_ != PlayerMode::Paused)
        left_ = length_; // from the beginning, as the sounding player does
    mode_ = PlayerMode::Playing;
    playingSince_ = TickCount();
    // At least 1 ms: a form timer of 0 never fires.
    end_.setEnabled(false);
    end_.setInterval(std::max<uint32_t>(left_, 1));
    end_.setEnabled(true);
}

void SilentMusicPlayer::stop()
{
    if (mode_ == PlayerMode::NotOpen)
        return;
    end_.setEnabled(false);
    mode_ = PlayerMode::Stopped;
}

void SilentMusicPlayer::pause()
{
    if (mode_ != PlayerMode::Playing)
        return;
    end_.setEnabled(false);
    const uint32_t played = TickCount() - playingSince_;
    left_ = played >= left_ ? 0 : left_ - played;
    mode_ = PlayerMode::Paused;
}

void SilentMusicPlayer::close()
{
    stop();
    mode_ = PlayerMode::NotOpen;
    length_ = 0;
}

void SilentMusicPlayer::ended()
{
    end_.setEnabled(false);
    if (mode_ != PlayerMode::Playing)
        return;
    mode_ = PlayerMode::Stopped;
    if (onNotify) {
        auto handler = onNotify; // the handler may open another track
        handler();
    }
}

} // namespace platform
