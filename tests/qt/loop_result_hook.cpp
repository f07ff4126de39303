// Linked into a build of the program's own main routine: as soon as the event loop runs, it ends
// the loop with exit code 7, which the program must pass on as its own.

#include <QCoreApplication>
#include <QTimer>

namespace {

void EndTheLoopWithSeven()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(7); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(EndTheLoopWithSeven)
