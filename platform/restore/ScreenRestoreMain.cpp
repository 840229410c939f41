// Screenmode-restore: puts back the screen setting that the game found when
// the game ends. The game starts it just before it changes the screen and
// tells it, on standard input, the setting it found and each setting it
// makes; the pipe closes when the game's process ends, however it ends. Then
// the found setting comes back, but only while one of the game's settings is
// still in force: a setting the user chose meanwhile stays. When the X server
// goes away first there is nothing left to restore.
#include "platform/screen/RandrScreen.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::screen;

namespace {

// More than the game ever sends; anything beyond is not the game's.
constexpr size_t kMaxInput = 64 * 1024;
constexpr size_t kMaxGameSettings = 64;

struct Told {
    std::optional<Setting> found;
    std::vector<Setting> game;

    void take(const std::string& line)
    {
        auto parsed = parseSettingLine(line);
        if (!parsed)
            return;
        if (parsed->first == SettingKind::Found) {
            if (!found)
                found = parsed->second;
        } else if (game.size() < kMaxGameSettings) {
            game.push_back(parsed->second);
        }
    }
};

enum class End { Game, ServerGone, Failure };

// Reads the game's lines until its pipe closes; watches the X connection meanwhile.
End readUntilGameEnds(xcb_connection_t* connection, Told& told)
{
    std::string input;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
        if (xcb_connection_has_error(connection))
            return End::ServerGone;
        pollfd watch[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return End::Failure;
        }
        if (watch[0].revents == 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return End::Game;
        if (n < 0)
            return End::Failure;
        input.append(buffer, size_t(n));
        for (size_t end; (end = input.find('\n')) != std::string::npos;) {
            told.take(input.substr(0, end));
            input.erase(0, end + 1);
        }
        if (input.size() > kMaxInput)
            input.clear();
    }
}

void restore(xcb_connection_t* connection, RandrScreen& screen, const Told& told)
{
    if (!told.found || told.game.empty())
        return;
    ServerGrab grab(connection);
    std::optional<Layout> now = screen.read();
    if (!now)
        return;
    for (const Setting& game : told.game)
        if (inForce(*now, game)) {
            screen.change(*now, *told.found);
            return;
        }
}

} // namespace

int main()
{
    // The game's session or group may be ended with these; the restore
    // must still come. The game may be gone before the ready byte arrives.
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
        std::signal(sig, SIG_IGN);

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    int status = 1;
    if (!xcb_connection_has_error(connection)) {
        RandrScreen screen(connection, linkedRandrApi(), screenNumber);
        if (screen.available() && ::write(1, "R", 1) == 1) {
            Told told;
            End end = readUntilGameEnds(connection, told);
            if (end == End::Game)
                restore(connection, screen, told);
            status = end == End::Failure ? 1 : 0;
        }
    }
    xcb_disconnect(connection);
    return status;
}
