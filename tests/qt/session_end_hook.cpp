// Linked into a build of the program's own main routine: when the main window is first shown,
// just before the event loop starts, the process gets SIGTERM, as at the end of a session, and then
// goes no further, with SIGALRM held back, so that nothing but the handling of the session's end
// before the loop can end it (with exit code 0). If nothing has ended it within 10 s, it ends
// itself with code 3.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

class EndSessionOnShow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, nullptr);
        ::raise(SIGTERM);
        for (int tenths = 0; tenths < 100; ++tenths)
            ::usleep(100000);
        std::_Exit(3);
    }
};

void EndTheSessionAtTheFirstShow()
{
    QCoreApplication::instance()->installEventFilter(
            new EndSessionOnShow(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(EndTheSessionAtTheFirstShow)
