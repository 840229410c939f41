#include "platform/SoundDeviceTraces.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

SoundDeviceTraces systemSoundDeviceTraces()
{
    SoundDeviceTraces traces;
    traces.environment = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    traces.exists = [](const std::string& path) {
        struct stat info;
        return ::stat(path.c_str(), &info) == 0;
    };
    traces.userId = unsigned(::getuid());
    return traces;
}

bool MayHaveSoundDevice(const SoundDeviceTraces& traces)
{
    // A driver, device or server named in the environment: the library is
    // asked to use it.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_AUDIO_DRIVER", "AUDIODEV", "PULSE_SERVER", "PULSE_RUNTIME_PATH",
                             "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "AUDIODEVICE", "ALSA_CONFIG_PATH"})
        if (!traces.environment(name).empty())
            return true;

    const std::string home = traces.environment("HOME");
    std::string config = traces.environment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    const std::string runtime = traces.environment("XDG_RUNTIME_DIR");
    const std::string userRuntime = "/run/user/" + std::to_string(traces.userId);

    std::vector<std::string> places = {
        // Sound cards.
        "/dev/snd", "/dev/dsp",
        // ALSA's own configuration beyond its defaults, which may lead to a
        // server or elsewhere.
        "/etc/asound.conf", "/etc/alsa/conf.d", "/usr/share/alsa/alsa.conf.d",
        // Sound servers: running ones by their sockets, and PulseAudio,
        // which a client starts when it is installed.
        userRuntime + "/pulse/native", userRuntime + "/pipewire-0", "/run/pulse/native", "/var/run/pulse/native",
        "/tmp/sndio", "/usr/bin/pulseaudio"};
    if (!home.empty()) {
        places.push_back(home + "/.asoundrc");
        places.push_back(home + "/.pulse");
    }
    if (!config.empty())
        places.push_back(config + "/alsa/asoundrc");
    if (!runtime.empty()) {
        places.push_back(runtime + "/pulse/native");
        places.push_back(runtime + "/pipewire-0");
    }
    for (const std::string& place : places)
        if (traces.exists(place))
            return true;
    return false;
}

} // namespace platform
