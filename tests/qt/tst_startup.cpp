#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

// The real program as it starts and ends: without a display it says so in one line and exits with
// code 1 (never an abort), and the end of a session ends it with code 0, also before its event
// loop runs; its exit code is its loop's.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data();
    void withoutDisplay();
    void sessionEnd_data();
    void sessionEnd();
    // The program's main routine with a test hook linked in (see tests/qt/*_hook.cpp).
    void hookedMainRoutine_data();
    void hookedMainRoutine();
};

namespace {

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" })
        environment.remove(name);
    return environment;
}

// Returns a display name that no X server uses: neither its socket nor its lock file exists. The
// search starts at a random number far above those that servers pick for themselves, so that
// parallel runs do not meet on one name.
QString UnusedDisplay()
{
    const int start = 1000 + int(QRandomGenerator::global()->bounded(30000));
    for (int number = start;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

// Returns whether process pid has a handler installed for signal.
bool Catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

void TstStartup::withoutDisplay_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cause");
    const QString unused = UnusedDisplay();
    QTest::newRow("no display named")
            << QString() << QString() << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    QTest::newRow("display that does not answer")
            << "DISPLAY" << unused << "could not connect to display " + unused;
    // The X11 platform's own words, with the empty display name at their end.
    QTest::newRow("X11 asked for, no display named") << "QT_QPA_PLATFORM"
                                                     << "xcb"
                                                     << "could not connect to display ";
}

void TstStartup::withoutDisplay()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, cause);
    QProcessEnvironment environment = WithoutDisplay();
    if (!variable.isEmpty())
        environment.insert(variable, value);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(FORMULA_BINARY), {});
    QVERIFY(program.waitForFinished(20000));
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QStringList lines = error.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 1, qPrintable(error));
    QCOMPARE(lines.first(), "formula: cannot open a display: " + cause);
}

void TstStartup::sessionEnd_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TstStartup::sessionEnd()
{
    QFETCH(int, signal);
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(FORMULA_BINARY), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), 20000);
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TstStartup::hookedMainRoutine_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<int>("exitCode");
    // The one line on standard error, where the hook makes the program write one.
    QTest::addColumn<QString>("line");
    QTest::newRow("session end just before the loop")
            << QStringLiteral(FORMULA_SESSION_END_BINARY) << 0 << QString();
    QTest::newRow("the loop ends with 7")
            << QStringLiteral(FORMULA_LOOP_RESULT_BINARY) << 7 << QString();
    QTest::newRow("out of memory while the loop runs")
            << QStringLiteral(FORMULA_OUT_OF_MEMORY_BINARY) << 1
            << QStringLiteral("formula_out_of_memory: cannot go on: out of memory");
    QTest::newRow("a thread that cannot start while the loop runs")
            << QStringLiteral(FORMULA_THREAD_FAILURE_BINARY) << 1
            << QStringLiteral(
                       "formula_thread_failure: cannot go on: QThread::start: Thread creation "
                       "error (Resource temporarily unavailable)");
}

void TstStartup::hookedMainRoutine()
{
    QFETCH(QString, binary);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(binary, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (!line.isEmpty())
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), line + u'\n');
}

QTEST_GUILESS_MAIN(TstStartup)

#include "tst_startup.moc"
