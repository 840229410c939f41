#pragma once
// How long a music file plays, read from its headers alone: nothing is
// decoded. MP3 (MPEG audio frames, with or without ID3 tags) and WAV.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The playing time in milliseconds; none when the bytes hold no audio that
// could be played.
std::optional<uint32_t> trackLengthMs(std::string_view bytes);

} // namespace platform
