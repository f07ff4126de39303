// Starts a program and reports how long it takes from exec to the mapping of its first top-level
// window. It listens for MapNotify on the root window of $DISPLAY, so it sleeps in the X
// connection while the program starts instead of polling. A window counts as the program's when
// its _NET_WM_PID is the started process.
//
// Usage: map_timer PROGRAM [ARGUMENT...]
// Prints "PID MILLISECONDS" on standard output as soon as the window is mapped ("PID -1" if the program ends or 30 s
// pass first), then waits for the program to end and exits with its status.

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kGiveUpMilliseconds = 30000;

double NowMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The process id that the window's owner wrote into _NET_WM_PID, or -1.
long WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return -1;
    return long(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

int ExitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 2;
    }
    const int xFd = xcb_get_file_descriptor(connection);
    fcntl(xFd, F_SETFD, FD_CLOEXEC);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        std::fprintf(stderr, "map_timer: cannot listen on the root window\n");
        return 2;
    }

    // The program's standard output goes to standard error: standard output carries only the
    // figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const double start = NowMilliseconds();
    const int failed = posix_spawn(&child, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "map_timer: cannot start %s: %s\n", argv[1], std::strerror(failed));
        return 2;
    }

    double mapped = -1;
    int status = 0;
    bool ended = false;
    while (mapped < 0 && !ended && NowMilliseconds() - start < kGiveUpMilliseconds) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const double at = NowMilliseconds();
            if (isMap) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == root && WindowPid(connection, map->window, pidAtom) == child)
                    mapped = at;
            }
            std::free(event);
            if (mapped >= 0)
                break;
        }
        if (mapped >= 0 || xcb_connection_has_error(connection))
            break;
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        pollfd wait { xFd, POLLIN, 0 };
        poll(&wait, 1, 200);
    }

    std::printf("%ld %.2f\n", long(child), mapped >= 0 ? mapped - start : -1.0);
    std::fflush(stdout);
    xcb_disconnect(connection);
    if (!ended) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
    return ExitStatus(status);
}
