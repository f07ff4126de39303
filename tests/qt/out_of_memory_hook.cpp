// Linked into a build of the program's own main routine: once the event loop runs, every
// allocation by operator new on the main thread fails, as when memory runs out while the window
// is open. The program must end with the one line that says so, "cannot go on", and exit code 1.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> g_failing{ false };
std::thread::id g_mainThread;

void *Allocate(std::size_t size)
{
    if (g_failing.load() && std::this_thread::get_id() == g_mainThread)
        throw std::bad_alloc();
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void FailOnceTheLoopRuns()
{
    g_mainThread = std::this_thread::get_id();
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        g_failing.store(true);
        // The first allocation that fails; Qt's own follow while the event is handled.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
    });
}

} // namespace

void *operator new(std::size_t size)
{
    return Allocate(size);
}
void *operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

Q_COREAPP_STARTUP_FUNCTION(FailOnceTheLoopRuns)
