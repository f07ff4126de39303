#include "ui/qt/outer_size.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#ifdef FORMULA_HAVE_XCB
#  include <QtGui/qguiapplication_platform.h>
#  include <xcb/xcb.h>

#  include <cstdint>
#  include <cstdlib>
#  include <cstring>
#  include <memory>
#  include <vector>
#endif

#include <algorithm>
#include <cmath>

namespace {

// How long the window manager may take to answer the request for the frame's size.
constexpr int kFrameAnswerMs = 500;

#ifdef FORMULA_HAVE_XCB
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The values of a 32-bit property, or none when the window does not have it.
std::vector<std::uint32_t> Property32(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return { values, values + xcb_get_property_value_length(reply.get()) / 4 };
}

// Asks the window manager, as the extended window manager hints provide, which frame it will
// give the unmapped window, and waits a little for the answer in _NET_FRAME_EXTENTS.
QMargins FrameFromWindowManager(xcb_window_t window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t root = tree->root;
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    // A window manager that runs names its check window on the root; _NET_SUPPORTED alone may be
    // left over from one that has ended.
    if (Property32(connection, root, check, XCB_ATOM_WINDOW).empty())
        return {};
    const std::vector<std::uint32_t> atoms = Property32(connection, root, supported, XCB_ATOM_ATOM);
    if (std::find(atoms.begin(), atoms.end(), request) == atoms.end())
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    QElapsedTimer waited;
    waited.start();
    do {
        const std::vector<std::uint32_t> frame =
                Property32(connection, window, extents, XCB_ATOM_CARDINAL);
        if (frame.size() >= 4) // left, right, top, bottom
            return { int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]) };
        QThread::msleep(2);
    } while (waited.elapsed() < kFrameAnswerMs);
    return {};
}

// Returns whether a window manager runs on the screen of window: one that does has the root
// window's substructure redirected to itself, as only one client can.
bool WindowManagerRuns(xcb_window_t window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return true;
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, tree->root), nullptr));
    return !attributes || (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}
#endif

QMargins ToDeviceIndependent(QMargins margins, qreal ratio)
{
    if (ratio == 1.0)
        return margins;
    const auto scaled = [ratio](int value) { return int(std::lround(value / ratio)); };
    return { scaled(margins.left()), scaled(margins.top()), scaled(margins.right()),
             scaled(margins.bottom()) };
}

// The frame that the X11 window manager will put around the unmapped window, in
// device-independent pixels; null margins where it tells none.
QMargins FrameOnX11(QWidget *window)
{
#ifdef FORMULA_HAVE_XCB
    const WId id = window->winId();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    return ToDeviceIndependent(FrameFromWindowManager(xcb_window_t(id)),
                               handle->devicePixelRatio());
#else
    Q_UNUSED(window);
    return {};
#endif
}

QSize ClientFor(QSize outer, QMargins frame)
{
    return { std::max(1, outer.width() - frame.left() - frame.right()),
             std::max(1, outer.height() - frame.top() - frame.bottom()) };
}

// On Wayland Qt makes the decorations it draws itself when the window is shown, so their size is
// known only then: the client is fitted when the window is first exposed, before its first
// frame is drawn.
class FitOnFirstExpose : public QObject
{
public:
    FitOnFirstExpose(QWidget *window, QSize outer)
        : QObject(window), m_window(window), m_outer(outer)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            const QMargins frame = m_window->windowHandle()->frameMargins();
            if (!frame.isNull())
                m_window->resize(ClientFor(m_outer, frame));
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    QSize m_outer;
};

// Gives the window the input focus when it is first exposed: mapped and viewable, as the X
// server requires of a window that takes the focus.
class FocusOnFirstExpose : public QObject
{
public:
    FocusOnFirstExpose(QWidget *window) : QObject(window), m_window(window) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            m_window->activateWindow();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void TakeFocusWithoutWindowManager(QWidget *window)
{
#ifdef FORMULA_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (WindowManagerRuns(xcb_window_t(window->winId())))
        return;
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(new FocusOnFirstExpose(window));
#else
    Q_UNUSED(window);
#endif
}

void FitOuterSize(QWidget *window, QSize outer)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window->winId();
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(new FitOnFirstExpose(window, outer));
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QMargins frame = FrameOnX11(window);
    if (frame.isNull())
        return;
    // Resizing a window that has its native window would take its position for the client's:
    // the position stays that of the frame's top-left corner.
    const QPoint framePosition = window->pos();
    window->resize(ClientFor(outer, frame));
    window->move(framePosition + QPoint(frame.left(), frame.top()));
}
