#include "ui/qt/startup_guard.h"

#include "ui/qt/frame_text.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThreadPool>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#  include <fpu_control.h>
#endif

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> g_heldMessages;
bool g_holding = false;
QtMessageHandler g_previousHandler = nullptr;
std::atomic<bool> g_loopRunning{ false };

// The address space that the program takes once it has started and shown an error box, about
// 115 MiB at 96 and 144 dpi and 121 MiB at three times the size, with room to spare: its
// libraries, Qt's threads and their stacks, the fonts and the X connection's buffers.
constexpr rlim_t kNeededAddressSpace = rlim_t(128) << 20;

// The stack that the main thread takes at the most, about 120 kB at 144 dpi (the glyph
// rasterizer's, while the window paints its text), with room to spare; below that the program
// would end by a stack overflow. Threads get stacks of the same size.
constexpr rlim_t kNeededStack = rlim_t(256) << 10;

// The lines for a failed allocation, made while there is memory: before the loop runs and while
// it runs.
constexpr std::size_t kLineSize = 1024;
char g_startLine[kLineSize] = "formula: cannot start: out of memory\n";
char g_goOnLine[kLineSize] = "formula: cannot go on: out of memory\n";

void Prepare(char (&line)[kLineSize], const QByteArray &title, const char *what)
{
    const QByteArray text = title + ": " + what + ": out of memory\n";
    if (std::size_t(text.size()) < kLineSize)
        std::memcpy(line, text.constData(), std::size_t(text.size()) + 1);
}

void PassOn(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

[[noreturn]] void EndForCause(const QString &what, const QString &cause)
{
    PrintLine(QStringLiteral("%1: %2: %3\n").arg(ApplicationTitle(CommandPath()), what, cause));
    _exit(1);
}

// Ends the program for an error that nothing caught: it reached Qt's code, which cannot pass it
// on.
[[noreturn]] void EndUncaught()
{
    try {
        if (const std::exception_ptr error = std::current_exception())
            std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        EndOutOfMemory();
    } catch (...) {
    }
    try {
        EndForCause(g_loopRunning.load() ? QStringLiteral("cannot go on")
                                         : QStringLiteral("cannot start"),
                    QStringLiteral("an error reached the window system's code"));
    } catch (...) {
        EndOutOfMemory();
    }
}

void WatchMessageOrThrow(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A thread that cannot start (a memory limit, too many threads) leaves whoever started it
    // waiting for it for ever: the session bus, for one, is opened on a thread of its own.
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
        EndForCause(g_loopRunning.load() ? QStringLiteral("cannot go on")
                                         : QStringLiteral("cannot start"),
                    text.section(u'\n', 0, 0));
    // Text that a font found by fallback cannot shape (Indic scripts, Syriac or Khmer in a face
    // without their tables, as pasted junk brings) makes Qt warn once per font and run of text;
    // the text is drawn all the same.
    if (type == QtWarningMsg
        && text.trimmed().startsWith(QLatin1String("OpenType support missing")))
        return;
    // Qt's remark on the session's runtime directory (unset, or not private), which the program
    // does not use; Qt picks one of its own where it needs it.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (!g_holding) {
        PassOn(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        g_heldMessages.push_back({ type, QByteArray(context.category), text });
        return;
    }
    // The platform plugin's own warning names the cause ("could not connect to display :5").
    QString reason = text.section(u'\n', 0, 0);
    for (const HeldMessage &held : g_heldMessages) {
        if (held.type != QtDebugMsg && held.category.startsWith("qt.qpa")) {
            reason = held.text;
            break;
        }
    }
    EndForCause(QStringLiteral("cannot open a display"), reason);
}

void WatchMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt calls this where no error may leave: an allocation that fails here ends the program.
    try {
        WatchMessageOrThrow(type, context, text);
    } catch (...) {
        EndOutOfMemory();
    }
}

int g_sessionEndPipe[2] = { -1, -1 };
// The loop has this long to end the program after the session's end was announced.
constexpr unsigned kSessionEndSeconds = 3;

void EndNow(int)
{
    _exit(0);
}

void NoteSessionEnd(int)
{
    if (!g_loopRunning.load())
        _exit(0);
    [[maybe_unused]] const ssize_t written = ::write(g_sessionEndPipe[1], "q", 1);
    alarm(kSessionEndSeconds);
}

} // namespace

void SetFloatingPointControl()
{
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t word;
    _FPU_GETCW(word);
    // Bits 8-9 are the precision (11: 64-bit significand), bits 10-11 the rounding (00: to
    // nearest); the exception masks in bits 0-5 stay as they are.
    word = fpu_control_t((word & ~fpu_control_t(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED
                         | _FPU_RC_NEAREST);
    _FPU_SETCW(word);
#endif
}

bool DisplayNamed()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    PrintLine(QStringLiteral(
                      "%1: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n")
                      .arg(ApplicationTitle(CommandPath())));
    return false;
}

namespace {

bool LimitSuffices(int resource, rlim_t needed, const char *what)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur >= needed)
        return true;
    PrintLine(QStringLiteral("%1: cannot start: %2 limit of %3 kB leaves too little room, the "
                             "program needs %4 kB\n")
                      .arg(ApplicationTitle(CommandPath()), QLatin1String(what))
                      .arg(quint64(limit.rlim_cur / 1024))
                      .arg(quint64(needed / 1024)));
    return false;
}

} // namespace

bool AddressSpaceSuffices()
{
    return LimitSuffices(RLIMIT_AS, kNeededAddressSpace, "an address-space");
}

bool StackSuffices()
{
    return LimitSuffices(RLIMIT_STACK, kNeededStack, "a stack");
}

void EndFailuresWithOneLine()
{
    const QByteArray title = ApplicationTitle(CommandPath()).toLocal8Bit();
    Prepare(g_startLine, title, "cannot start");
    Prepare(g_goOnLine, title, "cannot go on");
    std::set_terminate(EndUncaught);
}

void EndOutOfMemory()
{
    const char *line = g_loopRunning.load() ? g_goOnLine : g_startLine;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
    _exit(1);
}

void PrintLine(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void WatchQtMessages()
{
    // Qt's font database reports what it cannot find or shape, and the keyboard support a locale
    // without a compose table (the keys still type, only dead-key sequences do not combine):
    // none of it is the user's concern.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.fonts=false\n"
                                                    "qt.qpa.fonts.*=false\n"
                                                    "qt.text.font.*=false\n"
                                                    "qt.xkb.compose=false\n"));
    g_holding = true;
    const QtMessageHandler previous = qInstallMessageHandler(WatchMessage);
    if (previous != WatchMessage)
        g_previousHandler = previous;
}

void StartPoolThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
}

void ReleaseStartupMessages()
{
    g_holding = false;
    for (const HeldMessage &held : g_heldMessages) {
        const QByteArray text = held.text.toLocal8Bit();
        switch (held.type) {
        case QtDebugMsg:
            QMessageLogger().debug("%s", text.constData());
            break;
        case QtInfoMsg:
            QMessageLogger().info("%s", text.constData());
            break;
        default:
            QMessageLogger().warning("%s", text.constData());
            break;
        }
    }
    g_heldMessages.clear();
}

void WatchSessionEnd(QObject *owner)
{
    // Every event loop ends at once, an open message box's too, without asking the windows to
    // close, and the program exits with code 0.
    if (g_sessionEndPipe[0] < 0 && ::pipe2(g_sessionEndPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_sessionEndPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte;
        while (::read(g_sessionEndPipe[0], &byte, 1) > 0) { }
        QCoreApplication::exit(0);
    });
    std::signal(SIGALRM, EndNow);
    std::signal(SIGTERM, NoteSessionEnd);
    std::signal(SIGHUP, NoteSessionEnd);
}

void NoteLoopRunning(bool running)
{
    g_loopRunning.store(running);
}

void StopWatchingSessionEnd()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}
