// Linked into a build of the program's own main routine: once the event loop runs, a thread is
// started that the address space left cannot hold, as when memory runs short while the window is
// open. Qt cannot start it, and whoever waits for such a thread would wait for ever, so the
// program must end with the one line that says so, "cannot go on", and exit code 1.

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

namespace {

// The process's address space in bytes, as the kernel counts it against the limit.
rlim_t AddressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) << 10;
    }
    return 0;
}

void StartAThreadTooLargeOnceTheLoopRuns()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Room for the program's own small allocations, none for a stack of a gigabyte.
        constexpr rlim_t kRoom = rlim_t(256) << 20;
        const rlim_t limit = AddressSpaceInUse() + kRoom;
        const rlimit lowered{ limit, limit };
        setrlimit(RLIMIT_AS, &lowered);
        auto *thread = QThread::create([] {});
        thread->setParent(QCoreApplication::instance());
        thread->setStackSize(1u << 30);
        thread->start();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartAThreadTooLargeOnceTheLoopRuns)
