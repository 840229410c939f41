#pragma once
// Whether the sound library could find a sound device on this machine. Its
// drivers reach a sound card (ALSA, OSS), a sound server (PulseAudio,
// PipeWire, sndio; PulseAudio may also be started on demand), a device that
// ALSA's configuration leads to, or a driver asked for by name. Where none
// of these leaves a trace, the library is not loaded at all: it would find
// nothing, and the libraries it pulls in, some of which can never be
// unloaded, would stay in memory for nothing. A trace that leads nowhere
// only costs that attempt.
#include <functional>
#include <string>

namespace platform {

struct SoundDeviceTraces {
    // The value of an environment variable, empty when it is not set.
    std::function<std::string(const char*)> environment;
    // Whether a file or folder exists.
    std::function<bool(const std::string&)> exists;
    // The user's id, for the per-user runtime folder.
    unsigned userId = 0;
};

// The real environment and file system.
SoundDeviceTraces systemSoundDeviceTraces();

bool MayHaveSoundDevice(const SoundDeviceTraces& traces = systemSoundDeviceTraces());

} // namespace platform
