// The sound stream with SDL's disk driver standing in for a sound device:
//   - idle: the sound system open and nothing playing (the menu with the
//     music off): bytes written to the device and processor load over the
//     given seconds (target: none and 0.000 %);
//   - music: "The Game.mp3" from the program folder playing: the same
//     figures (target: at most 0.15 %);
//   - sounds: the time from a sound's trigger until its first non-silent
//     sample reaches the device, for sounds at uneven spacings, some close
//     together and some after a long quiet (target: no later than a running
//     stream with a mixing round of 4096 samples, which starts a sound up to
//     about 93 ms late).
//   build/bench/sound_bench [SECONDS]   (10 by default)
#include "platform/SdlAudio.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kProgramFolder = BRIMFALL_DIST_DIR "/";

double clockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }
double nowMs() { return clockMs(CLOCK_MONOTONIC); }

// Bytes this process has handed to write calls so far.
long long writtenBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return -1;
}

void pumpFor(int ms)
{
    const double until = nowMs() + ms;
    while (nowMs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

// Bytes written and load over the seconds, while the sound system runs.
void reportStream(const char* what, int seconds)
{
    const long long w0 = writtenBytes();
    const double c0 = processCpuMs(), t0 = nowMs();
    // Nothing of this program wakes meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = processCpuMs() - c0, wall = nowMs() - t0;
    printf("%-6s %lld bytes written, load %.3f %% over %d s\n", what, writtenBytes() - w0, 100.0 * cpu / wall,
           seconds);
}

// Reads the disk driver's output from a pipe and notes when the first
// non-silent sample after a trigger arrives. The driver opens the pipe anew
// whenever it opens the device.
class DeviceListener {
public:
    explicit DeviceListener(std::string pipe) : pipe_(std::move(pipe))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~DeviceListener()
    {
        stop_ = true;
        // Unblocks an open that waits for a writer.
        const int unblock = open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            close(unblock);
        thread_.join();
    }
    void trigger() { triggeredAt_ = nowMs(); }
    // Milliseconds from the last trigger to its first sound, or -1.
    double heardAfter() const { return heard_; }
    void clear() { heard_ = -1; }

private:
    void run()
    {
        std::vector<char> buffer(65536);
        while (!stop_) {
            const int fd = open(pipe_.c_str(), O_RDONLY);
            if (fd < 0)
                return;
            ssize_t got = 0;
            while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
                const double at = nowMs();
                const double since = triggeredAt_.exchange(0);
                if (since == 0)
                    continue;
                if (std::any_of(buffer.begin(), buffer.begin() + got, [](char c) { return c != 0; }))
                    heard_ = at - since;
                else
                    triggeredAt_ = since;
            }
            close(fd);
        }
    }

    std::string pipe_;
    std::atomic<bool> stop_{false};
    std::atomic<double> triggeredAt_{0};
    std::atomic<double> heard_{-1};
    std::thread thread_;
};

void reportSoundDelays()
{
    char folder[] = "/tmp/sound-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return;
    }
    const std::string pipe = std::string(folder) + "/device";
    mkfifo(pipe.c_str(), 0600);
    setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
    std::vector<double> delays;
    {
        DeviceListener listener(pipe);
        platform::SdlAudio sound(kProgramFolder);
        // Uneven spacings, so that the triggers fall anywhere in a mixing
        // round; the long ones leave the stream quiet for a while.
        const int spacings[] = {350, 3300, 700, 6100, 1100, 2600, 450, 5600, 1500, 4100, 800, 6600, 1900, 3700, 600, 5300, 1300, 2900, 950};
        unsigned jitter = 12345;
        bool first = true;
        for (int spacing : spacings) {
            jitter = jitter * 1103515245u + 12345u;
            pumpFor(spacing + int(jitter >> 16) % 97);
            listener.clear();
            listener.trigger();
            sound.playSound("Plock");
            pumpFor(250);
            if (first) { // loads the sound: not counted
                first = false;
                continue;
            }
            delays.push_back(listener.heardAfter());
        }
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unlink(pipe.c_str());
    rmdir(folder);
    printf("sounds: from trigger to first sound (ms):");
    for (double d : delays)
        printf(" %.1f", d);
    std::sort(delays.begin(), delays.end());
    if (!delays.empty())
        printf("\nsounds: median %.1f ms, at most %.1f ms, %zu sounds\n", delays[delays.size() / 2], delays.back(),
               delays.size());
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QCoreApplication app(argc, argv);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    {
        platform::SdlAudio sound(kProgramFolder);
        if (sound.driver() != "disk") {
            fprintf(stderr, "no disk sound driver\n");
            return 1;
        }
        reportStream("idle", seconds);
        auto music = sound.createMusicPlayer();
        music->fileName = kProgramFolder + "The Game.mp3";
        music->open();
        music->play();
        reportStream("music", seconds);
        music->close();
    }
    reportSoundDelays();
    return 0;
}
