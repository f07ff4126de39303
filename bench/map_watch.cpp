// Starts a program and reports how long it takes from exec to the mapping of its first top-level
// window, for the start-up benchmarks of both programs. It listens for MapNotify on the root
// window of $DISPLAY (run it without a window manager, which would reparent the window and hide
// the event from the root), so it sleeps in the X connection while the program starts. A window
// counts when its _NET_WM_PID is the started process and, with --caption, its _NET_WM_NAME is
// that text: wine maps a program's other top-level windows too, so the Windows program is
// started as the wine loader with the .exe as its argument and watched by its caption.
//
// Usage: map_watch [--caption TEXT] PROGRAM [ARGUMENT...]   (PROGRAM is a path; no search of $PATH)
// Prints "PID MILLISECONDS CPU_MILLISECONDS" on standard output as soon as the window is mapped
// (MILLISECONDS is -1 if the program ends or 30 s pass first); CPU_MILLISECONDS is what the
// process's threads had run by then. Then waits for the program to end and exits with its status.

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kGiveUpMilliseconds = 30000;

double NowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                    connection,
                    xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
                    nullptr),
            &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Reply Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
               xcb_atom_t type)
{
    return Reply(xcb_get_property_reply(
                         connection,
                         xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr),
                 &std::free);
}

// Whether the window is the started process's and, when `caption` is given, has that name.
bool IsTheWindow(xcb_connection_t *connection, xcb_window_t window, pid_t child,
                 const char *caption, xcb_atom_t pidAtom, xcb_atom_t nameAtom, xcb_atom_t utf8Atom)
{
    Reply pid = Property(connection, window, pidAtom, XCB_ATOM_CARDINAL);
    if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4
        || long(*static_cast<const std::uint32_t *>(xcb_get_property_value(pid.get())))
                != long(child))
        return false;
    if (!caption)
        return true;
    Reply name = Property(connection, window, nameAtom, utf8Atom);
    if (!name)
        return false;
    const std::string text(static_cast<const char *>(xcb_get_property_value(name.get())),
                           std::size_t(xcb_get_property_value_length(name.get())));
    return text == caption;
}

// The on-CPU time of all threads of a process so far, from /proc/PID/task/*/schedstat.
double CpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *directory = opendir(tasks.c_str());
    if (!directory)
        return -1;
    double total = 0;
    while (const dirent *entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = tasks + "/" + entry->d_name + "/schedstat";
        if (FILE *file = std::fopen(path.c_str(), "r")) {
            unsigned long long nanoseconds = 0;
            if (std::fscanf(file, "%llu", &nanoseconds) == 1)
                total += double(nanoseconds) / 1e6;
            std::fclose(file);
        }
    }
    closedir(directory);
    return total;
}

int ExitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    const char *caption = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--caption") == 0) {
        caption = argv[2];
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--caption TEXT] PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 2;
    }
    const int xFd = xcb_get_file_descriptor(connection);
    fcntl(xFd, F_SETFD, FD_CLOEXEC);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    const xcb_atom_t nameAtom = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8Atom = Atom(connection, "UTF8_STRING");

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error = xcb_request_check(
                connection,
                xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fprintf(stderr, "map_watch: cannot listen on the root window\n");
        return 2;
    }

    // The program's standard output goes to standard error: standard output carries the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = 0;
    const double start = NowMilliseconds();
    const int failed = posix_spawn(&child, argv[first], &actions, nullptr, argv + first, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "map_watch: cannot start %s: %s\n", argv[first],
                     std::strerror(failed));
        return 2;
    }

    double mapped = -1;
    double cpu = -1;
    int status = 0;
    bool ended = false;
    while (mapped < 0 && !ended && NowMilliseconds() - start < kGiveUpMilliseconds) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const double at = NowMilliseconds();
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == root
                    && IsTheWindow(connection, map->window, child, caption, pidAtom, nameAtom,
                                   utf8Atom)) {
                    mapped = at;
                    cpu = CpuMilliseconds(child);
                }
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
        pollfd wait{ xFd, POLLIN, 0 };
        poll(&wait, 1, 20);
    }
    std::printf("%ld %.2f %.2f\n", long(child), mapped >= 0 ? mapped - start : -1.0, cpu);
    std::fflush(stdout);
    xcb_disconnect(connection);
    if (!ended) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
    return ExitStatus(status);
}
