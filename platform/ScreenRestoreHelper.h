#pragma once
// The game's side of the program that puts the screen back when the game
// ends, however it ends. The game starts it just before its first change of
// the screen and keeps the write end of a pipe to it for the rest of the
// run; the kernel closes that end when the game's process ends, and the
// helper then restores the setting the game found, while the game's own
// setting is still in force.
#include <string>
#include <sys/types.h>

namespace platform {

// The helper's file in the program folder.
constexpr const char* kScreenRestoreProgram = "Screenmode-restore";

class ScreenRestoreHelper {
public:
    explicit ScreenRestoreHelper(std::string programPath);
    ~ScreenRestoreHelper();
    ScreenRestoreHelper(const ScreenRestoreHelper&) = delete;
    ScreenRestoreHelper& operator=(const ScreenRestoreHelper&) = delete;

    // Starts the helper with these lines (the setting found, the first
    // setting the game makes) and waits until it has reached the X server.
    // False when it cannot run: then nothing may be changed.
    bool start(const std::string& lines, int readyTimeoutMs);
    // The helper runs and reads what the game tells it.
    bool listening();
    // One more line for the helper; false when it is gone.
    bool tell(const std::string& line);
    // Nothing was changed after all: the helper goes without restoring.
    void cancel();

private:

    std::string programPath_;
    pid_t pid_ = -1;
    int toHelper_ = -1;  // write end; close-on-exec
    int ownReadEnd_ = -1; // kept so that a write never meets a closed pipe
    int fromHelper_ = -1; // the helper's ready byte, then its end
};

} // namespace platform
