// The installed services. The window layer installs the real boxes, sound
// and shell at program start (RealServices.h); tests install their fakes.
// Without either, boxes go to the error output and answer their default.
#include "platform/core/Audio.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Shell.h"

#include <cstdio>

namespace platform {
namespace {

// Fallback dialogs: texts go to stderr, and each box answers as if the user took its default, No
// for YesNo boxes and Ok for any others.
class ConsoleDialogs : public Dialogs {
public:
    BoxAnswer messageBox(BoxKind, const std::string& text, BoxButtons buttons, const std::string&) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
    // Returns the default unchanged, as if the user confirmed it.
    std::string inputBox(const std::string&, const std::string&, const std::string& defaultValue) override
    {
        return defaultValue;
    }
    void errorBox(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
    void beep() override {}
};

// Plays nothing but keeps each player's mode, so callers that check mode() see open, play, pause
// and stop take effect.
class SilentAudio : public Audio {
    class Player : public MusicPlayer {
        PlayerMode mode_ = PlayerMode::NotOpen;

    public:
        void open() override { mode_ = PlayerMode::Stopped; }
        void play() override { mode_ = PlayerMode::Playing; }
        void stop() override { mode_ = PlayerMode::Stopped; }
        void pause() override { mode_ = PlayerMode::Paused; }
        void close() override { mode_ = PlayerMode::NotOpen; }
        PlayerMode mode() const override { return mode_; }
    };

public:
    std::unique_ptr<MusicPlayer> createMusicPlayer() override { return std::make_unique<Player>(); }
    void playSound(const std::string&) override {}
};

class NoShell : public Shell {
public:
    void openDocument(const std::string&, const std::string&) override {}
    void openAddress(const std::string&) override {}
    // Returns false so callers take their own could-not-start path.
    bool startProgram(const std::string&, const std::string&) override { return false; }
};

// Lookup order: an installed service first, then the real one, then a fallback built on first use,
// one per slot; the pointers are borrowed, never owned.
template <class Service, class Fallback>
struct Slot {
    Service* installed = nullptr;
    Service* real = nullptr;
    Service& get()
    {
        static Fallback fallback;
        return installed ? *installed : real ? *real : fallback;
    }
};

Slot<Dialogs, ConsoleDialogs> g_dialogs;
Slot<Audio, SilentAudio> g_audio;
Slot<Shell, NoShell> g_shell;

} // namespace

Dialogs& dialogs() { return g_dialogs.get(); }
// Passing nullptr returns to the real service, or to the fallback when none was given.
void setDialogs(Dialogs* d) { g_dialogs.installed = d; }
void setRealDialogs(Dialogs* d) { g_dialogs.real = d; }

Audio& audio() { return g_audio.get(); }
void setAudio(Audio* a) { g_audio.installed = a; }
void setRealAudio(Audio* a) { g_audio.real = a; }

Shell& shell() { return g_shell.get(); }
void setShell(Shell* s) { g_shell.installed = s; }
void setRealShell(Shell* s) { g_shell.real = s; }

// A plain box with only Ok; its answer is not needed.
void ShowMessage(const std::string& text)
{
    dialogs().messageBox(BoxKind::Plain, text, BoxButtons::Ok);
}

// Forwards to whichever dialogs are in use; on the fallback a YesNo box always answers No.
BoxAnswer MessageBox(BoxKind kind, const std::string& text, BoxButtons buttons)
{
    return dialogs().messageBox(kind, text, buttons);
}

} // namespace platform
