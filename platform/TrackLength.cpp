#include "platform/TrackLength.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

uint32_t be32(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8
        | uint32_t(uint8_t(b[at + 3]));
}

uint32_t le32(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

std::optional<uint32_t> wavLength(std::string_view b)
{
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = le32(b, at + 4);
        if (id == "fmt " && size >= 16 && at + 20 <= b.size())
            byteRate = le32(b, at + 16);
        if (id == "data") {
            if (byteRate == 0)
                return std::nullopt;
            const uint64_t bytes = std::min<uint64_t>(size, b.size() - (at + 8));
            return uint32_t(bytes * 1000 / byteRate);
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    return std::nullopt;
}

struct Frame {
    uint32_t bytes = 0;
    uint32_t samples = 0;
    uint32_t rate = 0;
};

// The MPEG audio frame whose header starts at, if one does.
std::optional<Frame> frameAt(std::string_view b, size_t at)
{
    if (at + 4 > b.size())
        return std::nullopt;
    const uint8_t h1 = uint8_t(b[at + 1]), h2 = uint8_t(b[at + 2]);
    if (uint8_t(b[at]) != 0xFF || (h1 & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (h1 >> 3) & 3; // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const int layer = 4 - ((h1 >> 1) & 3); // 1, 2 or 3
    const int bitrateIndex = h2 >> 4, rateIndex = (h2 >> 2) & 3, padding = (h2 >> 1) & 1;
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    static constexpr std::array<std::array<uint16_t, 15>, 5> kbps = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer 1
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, layer 2
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, layer 3
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5, layer 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5, layers 2, 3
    }};
    static constexpr std::array<uint32_t, 3> mpeg1Rates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const uint32_t rate = mpeg1Rates[size_t(rateIndex)] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t bitrate = 1000u * kbps[mpeg1 ? size_t(layer - 1) : layer == 1 ? 3 : 4][size_t(bitrateIndex)];

    Frame frame;
    frame.rate = rate;
    if (layer == 1) {
        frame.samples = 384;
        frame.bytes = (12 * bitrate / rate + uint32_t(padding)) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        frame.bytes = frame.samples / 8 * bitrate / rate + uint32_t(padding);
    }
    return frame;
}

// The encoder's own first frame ("Xing" or "Info") holds no sound; a LAME
// tag in it gives the silent samples the encoder added at both ends, and
// its count of the frames that follow it when the encoder wrote one.
struct EncoderFrame {
    uint32_t addedSamples = 0;
    std::optional<uint32_t> frames;
};

std::optional<EncoderFrame> infoFrame(std::string_view b, size_t at, const Frame& frame)
{
    const bool mpeg1 = frame.samples == 1152 && frame.rate >= 32000;
    const bool mono = (uint8_t(b[at + 3]) >> 6) == 3;
    const size_t tag = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (tag + 8 > b.size() || (b.substr(tag, 4) != "Xing" && b.substr(tag, 4) != "Info"))
        return std::nullopt;
    EncoderFrame info;
    if ((be32(b, tag + 4) & 1) && tag + 12 <= b.size())
        info.frames = be32(b, tag + 8);
    if (tag + 144 <= b.size() && b.substr(tag + 120, 4) == "LAME") {
        const uint8_t* d = reinterpret_cast<const uint8_t*>(b.data() + tag + 141);
        info.addedSamples = (uint32_t(d[0]) << 4 | d[1] >> 4) + (uint32_t(d[1] & 0x0F) << 8 | d[2]);
    }
    return info;
}

uint32_t milliseconds(uint64_t samples, uint32_t rate)
{
    return uint32_t(std::min<uint64_t>((samples * 1000 + rate / 2) / rate, UINT32_MAX));
}

std::optional<uint32_t> mpegLength(std::string_view b)
{
    size_t at = audioStart(b);
    uint64_t samples = 0;
    uint32_t frames = 0, rate = 0, addedSamples = 0;
    while (at + 4 <= b.size()) {
        const std::optional<Frame> frame = frameAt(b, at);
        // A frame counts when the next one follows it; the last one also
        // when the file or an ID3v1 tag comes next.
        const size_t next = frame ? at + frame->bytes : 0;
        const bool counts = frame
            && (frameAt(b, next) || (frames > 0 && (next >= b.size() || b.substr(next, 3) == "TAG")));
        if (!counts) {
            ++at; // something else: look for the next frame
            continue;
        }
        if (frames == 0 && samples == 0) {
            if (const std::optional<EncoderFrame> info = infoFrame(b, at, *frame)) {
                addedSamples = info->addedSamples;
                at = next;
                continue;
            }
        }
        samples += frame->samples;
        rate = frame->rate;
        ++frames;
        at = next;
    }
    if (frames == 0)
        return std::nullopt;
    samples -= std::min<uint64_t>(samples, addedSamples);
    return milliseconds(samples, rate);
}

} // namespace

std::optional<uint32_t> trackLengthMs(std::string_view bytes)
{
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return wavLength(bytes);
    return mpegLength(bytes);
}

// After an ID3v2 tag in front, whose size is given in seven-bit bytes.
size_t audioStart(std::string_view head)
{
    if (head.size() < 10 || head.substr(0, 3) != "ID3")
        return 0;
    uint32_t size = 0;
    for (size_t i = 6; i < 10; ++i)
        size = size << 7 | (uint8_t(head[i]) & 0x7F);
    return 10 + size_t(size) + ((uint8_t(head[5]) & 0x10) ? 10 : 0);
}

std::optional<uint32_t> encoderTrackLengthMs(std::string_view fromAudioStart)
{
    const std::optional<Frame> frame = frameAt(fromAudioStart, 0);
    // Only a frame that another one follows: a header-like pair of bytes
    // at the start proves nothing.
    if (!frame || !frameAt(fromAudioStart, frame->bytes))
        return std::nullopt;
    const std::optional<EncoderFrame> info = infoFrame(fromAudioStart, 0, *frame);
    if (!info || !info->frames || *info->frames == 0)
        return std::nullopt;
    uint64_t samples = uint64_t(*info->frames) * frame->samples;
    samples -= std::min<uint64_t>(samples, info->addedSamples);
    // A count beyond a day is no track's: the frames themselves decide.
    constexpr uint64_t kDayMs = 24ull * 3600 * 1000;
    if (samples * 1000 / frame->rate > kDayMs)
        return std::nullopt;
    return milliseconds(samples, frame->rate);
}

} // namespace platform
