// A small X client for the hardening scripts: asks a window's program whether it still answers
// (the _NET_WM_PING round trip that a window manager uses to find hung programs) and waits for a
// window with a given name to be mapped, printing when it was, so a script can time what the
// program does without polling.
//
//   xprobe ping WINDOW [TIMEOUT_MS]       prints the round trip in milliseconds; exit 1 on timeout
//   xprobe await-map NAME [TIMEOUT_MS]    prints "ready" once it listens, then, when a top-level
//                                         window named NAME is mapped, its id and the wall-clock
//                                         time of the map as seconds since the epoch; exit 1 on
//                                         timeout
//
// Both work without a window manager: the ping goes straight to the window, and the map is seen
// on the root window's substructure.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kDefaultTimeoutMs = 10000;

using Reply = std::unique_ptr<void, decltype(&std::free)>;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
}

std::int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

xcb_atom_t Atom(xcb_connection_t *connection, std::string_view name)
{
    Reply reply(xcb_intern_atom_reply(
                        connection,
                        xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
                        nullptr),
                &std::free);
    return reply ? static_cast<xcb_intern_atom_reply_t *>(reply.get())->atom
                 : xcb_atom_t(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    Reply reply(xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 0, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr),
                &std::free);
    if (!reply)
        return {};
    auto *value = static_cast<xcb_get_property_reply_t *>(reply.get());
    return std::string(static_cast<const char *>(xcb_get_property_value(value)),
                       std::size_t(xcb_get_property_value_length(value)));
}

// Waits for the next event until the deadline; returns null at the deadline or when the
// connection breaks.
xcb_generic_event_t *NextEvent(xcb_connection_t *connection, std::int64_t deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            return event;
        if (xcb_connection_has_error(connection))
            return nullptr;
        const std::int64_t left = deadline - MonotonicMs();
        if (left <= 0)
            return nullptr;
        pollfd descriptor{ xcb_get_file_descriptor(connection), POLLIN, 0 };
        poll(&descriptor, 1, int(left));
    }
}

int Ping(xcb_connection_t *connection, xcb_screen_t *screen, xcb_window_t window, int timeoutMs)
{
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
    // The answer is the same message sent back to the root window, to the clients that select
    // its structure events (Qt sends it so, besides to the window manager).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);

    // A serial of our own in the timestamp field tells our answer from any other.
    const std::uint32_t serial = std::uint32_t(MonotonicMs()) | 1u;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    const auto started = std::chrono::steady_clock::now();
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    const std::int64_t deadline = MonotonicMs() + timeoutMs;
    while (xcb_generic_event_t *event = NextEvent(connection, deadline)) {
        const bool answer = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                && reinterpret_cast<xcb_client_message_event_t *>(event)->data.data32[1] == serial;
        std::free(event);
        if (answer) {
            const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - started;
            std::printf("%.1f\n", took.count());
            return 0;
        }
    }
    std::printf("no answer within %d ms\n", timeoutMs);
    return 1;
}

int AwaitMap(xcb_connection_t *connection, xcb_screen_t *screen, const std::string &name,
             int timeoutMs)
{
    const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    const std::int64_t deadline = MonotonicMs() + timeoutMs;
    while (xcb_generic_event_t *event = NextEvent(connection, deadline)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const double at = WallSeconds();
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            if (Property(connection, window, netName) == name
                || Property(connection, window, XCB_ATOM_WM_NAME) == name) {
                std::free(event);
                std::printf("%u %.6f\n", window, at);
                return 0;
            }
        }
        std::free(event);
    }
    std::printf("no window \"%s\" mapped within %d ms\n", name.c_str(), timeoutMs);
    return 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: xprobe ping WINDOW [TIMEOUT_MS]\n"
                 "       xprobe await-map NAME [TIMEOUT_MS]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return Usage();
    const std::string_view command = argv[1];
    const int timeoutMs = argc > 3 ? std::atoi(argv[3]) : kDefaultTimeoutMs;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    int status = 2;
    if (command == "ping")
        status = Ping(connection, screens.data, xcb_window_t(std::strtoul(argv[2], nullptr, 0)),
                      timeoutMs);
    else if (command == "await-map")
        status = AwaitMap(connection, screens.data, argv[2], timeoutMs);
    else
        status = Usage();
    xcb_disconnect(connection);
    return status;
}
