// The start benchmark's clock (tools/bench-startup.sh): starts a program on
// the X server in DISPLAY and waits for the X server's own word that the
// program's top-level window is mapped, instead of asking for the window
// again and again. It then prints one line
//   PID MILLISECONDS LIBRARIES WINDOW X Y
// the time from just before the start to the map, the shared libraries
// mapped into the program at that moment, the window's id and its place,
// and waits for the program to end (its exit code becomes this one's).
//   window_map_clock TITLE PROGRAM [ARGUMENTS...]
// TITLE is the window's title: windows of another title (a box shown
// before the window) are passed over. Meant for a bare X server without a
// window manager, where top-level windows are the root window's children.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The X server may still be starting: ask again for up to ten seconds.
xcb_connection_t* connectToDisplay()
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection))
            return connection;
        xcb_disconnect(connection);
        usleep(10 * 1000);
    }
    return nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

std::string textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string text;
    if (reply)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return text;
}

long cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long value = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = long(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
    free(reply);
    return value;
}

// Shared libraries mapped into the process, each counted once.
size_t sharedLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string field, path;
        for (int i = 0; i < 6 && fields >> field; ++i)
            if (i == 5)
                path = field;
        if (path.find(".so") != std::string::npos)
            libraries.insert(path);
    }
    return libraries.size();
}

pid_t start(char** command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own output would mix with the result line.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(command[0], command);
        _exit(127);
    }
    return pid;
}

int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t* connection = connectToDisplay();
    if (!connection) {
        fprintf(stderr, "%s: no X server\n", argv[0]);
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the selection is in force before the program starts.
    if (xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        fprintf(stderr, "%s: cannot watch the root window (error %d)\n", argv[0], error->error_code);
        return 2;
    }
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const xcb_atom_t nameAtom = atom(connection, "_NET_WM_NAME");

    const double started = nowMs();
    const pid_t pid = start(argv + 2);
    if (pid < 0) {
        perror("fork");
        return 2;
    }
    pollfd events{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection)) {
                fprintf(stderr, "%s: the X server went away\n", argv[0]);
                kill(pid, SIGTERM);
                return 2;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                fprintf(stderr, "%s: the program ended before its window showed\n", argv[0]);
                return exitCode(status) ? exitCode(status) : 1;
            }
            poll(&events, 1, 100);
            continue;
        }
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        const double at = nowMs();
        if (mapped && !map->override_redirect && cardinalProperty(connection, map->window, pidAtom) == pid) {
            std::string name = textProperty(connection, map->window, nameAtom);
            if (name.empty())
                name = textProperty(connection, map->window, XCB_ATOM_WM_NAME);
            if (name == title) {
                const size_t libraries = sharedLibraries(pid);
                int x = 0, y = 0;
                if (xcb_get_geometry_reply_t* place =
                        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), nullptr)) {
                    x = place->x;
                    y = place->y;
                    free(place);
                }
                printf("%d %.1f %zu %u %d %d\n", int(pid), at - started, libraries, unsigned(map->window), x, y);
                fflush(stdout);
                free(event);
                break;
            }
        }
        free(event);
    }
    xcb_disconnect(connection);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exitCode(status);
}
