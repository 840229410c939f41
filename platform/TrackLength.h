#pragma once
// How long a music file plays, read from its headers alone: nothing is
// decoded. MP3 (MPEG audio frames, with or without ID3 tags) and WAV.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The playing time in milliseconds; none when the bytes hold no audio that
// could be played.
std::optional<uint32_t> trackLengthMs(std::string_view bytes);

// The short way for an MP3: its encoder's first frame usually counts the
// frames, so the head of the file is enough. audioStart: where the first
// frame may begin, given the file's first 10 bytes (past an ID3v2 tag).
// encoderTrackLengthMs: the playing time by that count, given the bytes from
// there (a few kilobytes); none when the file holds no such count.
size_t audioStart(std::string_view head);
std::optional<uint32_t> encoderTrackLengthMs(std::string_view fromAudioStart);

} // namespace platform
