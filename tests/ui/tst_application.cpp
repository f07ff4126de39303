/*
 * Checks how the program derives its title, words its error texts, sets the x87 control word,
 * turns exceptions into message boxes and picks the decimal separator. The text rules are tested
 * from tables of inputs and expected strings. The error tests let something fail inside
 * CloseBoxesDuring, which returns a record of the boxes that appeared, and compare that record.
 * The separator test changes environment variables of the whole process, so main takes a snapshot
 * of them before anything else, and cleanup() restores it after each test.
 */
#include "box_watch.h"

#include "calc/errors.h"
#include "calc/formula.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <clocale>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace {

// A handler that fails the way the test asks, reached through the same guard as Button1Click.
class Failing : public QObject {
public:
    // Must be set before Handler() runs: calling an empty std::function throws
    // std::bad_function_call, which would be shown in place of the failure under test.
    std::function<void()> failure;
    int calls = 0;
    void Handler()
    {
        // Counted before the failure, because failure() leaves by an exception and nothing after
        // it would run.
        ++calls;
        failure();
    }
};

// An object whose event handling fails: only the notify net stands between it and Qt.
class FailingReceiver : public QObject {
protected:
    bool event(QEvent* event) override
    {
        // Other event types go on to QObject, so the object fails for the one event that the test
        // sends and behaves normally otherwise.
        if (event->type() == QEvent::User)
            throw calc::EConvertError("'event' is not a valid integer value");
        return QObject::event(event);
    }
};

using Failure = std::function<void()>;

// The locale variables that the tests change, as the suite found them.
struct FoundVariable {
    const char* name;
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for one set to nothing. The flag tells cleanup() whether to write the value
    // back or to remove the variable.
    bool set;
    QByteArray value;
};
// The list is filled on the first call and stays the same afterwards, so that call has to come
// before any test changes the environment; main makes it.
const std::vector<FoundVariable>& FoundLocaleVariables()
{
    static const std::vector<FoundVariable> found = [] {
        std::vector<FoundVariable> variables;
        for (const char* name : { "LC_ALL", "LC_NUMERIC", "LANG" })
            variables.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        return variables;
    }();
    return found;
}

// A regular expression for a printed address: two upper-case hexadecimal digits for each byte of a
// pointer, so {16} with 8-byte pointers and {8} with 4-byte ones.
const QString kAddress = QStringLiteral("[0-9A-F]{%1}").arg(sizeof(void*) * 2);

} // namespace

// Qt Test stores table cells by their meta-type, so a std::function can be a column only once it
// is declared here, at global scope.
Q_DECLARE_METATYPE(Failure)

class TstApplication : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void titleOfThisProgram();
    void fullStop_data();
    void fullStop();
    void lastResortText_data();
    void lastResortText();
    void floatingPointControl_data();
    void floatingPointControl();
    void errorDisplay_data();
    void errorDisplay();
    void notifyNetShowsEscapedError();
    void lastResortReportAlsoOnStandardError();
    void longMessageStaysWhole();
    void separatorFollowsSettingsNotice_data();
    void separatorFollowsSettingsNotice();
    void cleanup();
};

// The rows expect the part after the last slash, cut at its first full stop, with the first
// character kept and the rest lowered. So /usr/bin/MY.CALC.EXE gives MY.CALC.EXE, then MY, then
// My. A full stop in a directory name does not count, and a name that starts with one leaves an
// empty title.
void TstApplication::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper-case name and extension") << "/opt/Tools/CALC.EXE" << "Calc";
    QTest::newRow("lower-case name stays") << "/opt/Tools/calc.exe" << "calc";
    QTest::newRow("full stop in a directory name") << "/home/u/My.Apps/Calc.Exe" << "Calc";
    QTest::newRow("cut at the first full stop") << "/usr/bin/MY.CALC.EXE" << "My";
    QTest::newRow("no extension") << "/usr/bin/CALC" << "Calc";
    QTest::newRow("this program") << "/usr/local/bin/formula" << "formula";
    QTest::newRow("first character kept as it is") << "/usr/bin/fORMULA" << "formula";
    QTest::newRow("non-ASCII letters lowered") << "/usr/bin/ÉCOLE" << "École";
    QTest::newRow("Cyrillic name") << "/usr/bin/ФУНКЦИЯ.bin" << "Функция";
    // Each doubled backslash is one character of the path. As the slash alone separates
    // directories, C:\TOOLS\CALC.EXE is a single file name and its directories are lowered along
    // with the rest.
    QTest::newRow("backslash is an ordinary character") << "/srv/C:\\TOOLS\\CALC.EXE"
                                                       << "C:\\tools\\calc";
    QTest::newRow("name of only an extension") << "/usr/bin/.hidden" << "";
    // Of the 300 letters 255 remain: the first as it is and 254 lowered.
    QTest::newRow("long name cut to 255") << "/usr/bin/" + QString(300, u'A')
                                          << "A" + QString(254, u'a');
}

void TstApplication::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

void TstApplication::titleOfThisProgram()
{
    QCOMPARE(Application->Title(), QStringLiteral("tst_application"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tst_application"));
    // The desktop file name stays the same whatever the executable is called, unlike the two names
    // above, which follow this test's own binary.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("formula"));
    // Qt returns the application name when no display name has been set, so this holds as long as
    // nobody sets a different one.
    QVERIFY2(QGuiApplication::applicationDisplayName() == Application->Title(),
             "a display name of its own would be appended to every window caption");
}

// The rows fit one rule: a full stop is added when the last character's code lies above that of
// the full stop itself, 0x2E. A digit such as 7 (0x37), a question mark (0x3F) and letters get
// one; a blank (0x20), an exclamation mark (0x21) and a parenthesis (0x29) do not. An empty
// message stays empty.
void TstApplication::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("conversion error") << "'abc' is not a valid integer value"
                                      << "'abc' is not a valid integer value.";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
    QTest::newRow("ends in an exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("ends in a parenthesis") << "Value (x)" << "Value (x)";
    QTest::newRow("ends in a percent sign") << "50%" << "50%";
    QTest::newRow("ends in a digit") << "Value 7" << "Value 7.";
    QTest::newRow("ends in a question mark") << "Ready?" << "Ready?.";
    QTest::newRow("empty message") << "" << "";
    QTest::newRow("ends in a blank") << "Value " << "Value ";
    QTest::newRow("ends in an apostrophe") << "'x'" << "'x'";
    // The hyphen-minus (0x2D) and the solidus (0x2F) are the direct neighbours of the full stop
    // (0x2E), so this row and the next fix the boundary from both sides.
    QTest::newRow("ends in a hyphen-minus") << "x-" << "x-";
    QTest::newRow("ends in a solidus") << "a/" << "a/.";
    QTest::newRow("ends in a colon") << "a:" << "a:.";
    QTest::newRow("ends in a Cyrillic letter") << "Ошибка" << "Ошибка.";
}

void TstApplication::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
}

void TstApplication::lastResortText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ending");
    QTest::newRow("message gets a full stop") << "disk full" << "disk full.";
    QTest::newRow("full stop not doubled") << "Done." << "Done.";
    QTest::newRow("question mark gets one too") << "Ready?" << "Ready?.";
    QTest::newRow("empty message") << "" << "";
    // If the report were put together by chained arg() calls, a %1 that arrives inside the message
    // could be replaced by a later argument; this row would show it.
    QTest::newRow("percent sign and %1 stay") << "50% of %1" << "50% of %1.";
}

void TstApplication::lastResortText()
{
    QFETCH(QString, message);
    QFETCH(QString, ending);
    // An address that is printed and never dereferenced. Its four digits make the padding visible:
    // with 8-byte pointers, 16 - 4 = 12 zeros come before BEEF.
    const auto* address = reinterpret_cast<const void*>(quintptr(0xBEEF));
    const QString zeros(int(sizeof(void*) * 2) - 4, u'0');
    // The first line has its own full stop, whatever the message ends in. An empty message leaves
    // an empty second line, so that text ends in two line breaks.
    QCOMPARE(LastResortText("calc::EConvertError", "formula", address, message),
             "Exception calc::EConvertError in module formula at " + zeros + "BEEF.\n" + ending
                 + "\n");
}

// In the x87 control word bits 10 and 11 select the rounding, bits 8 and 9 the precision, and the
// low six bits mask exceptions. The rows expect rounding to nearest and 64-bit precision, with the
// low byte untouched: 0x0C7F becomes 0x037F, while 0x0C72 becomes 0x0372 and keeps its unmasked
// exceptions.
void TstApplication::floatingPointControl_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("Linux default stays") << 0x037F << 0x037F;
    QTest::newRow("53-bit precision becomes 64") << 0x027F << 0x037F;
    QTest::newRow("24-bit precision, toward zero") << 0x0C7F << 0x037F;
    QTest::newRow("rounding up becomes nearest") << 0x0B7F << 0x037F;
    QTest::newRow("unmasked exceptions stay unmasked") << 0x0C72 << 0x0372;
}

void TstApplication::floatingPointControl()
{
#if defined(__i386__) || defined(__x86_64__)
    QFETCH(int, before);
    QFETCH(int, after);
    fpu_control_t saved;
    _FPU_GETCW(saved);
    // Clears exception flags left by earlier arithmetic. The last row unmasks some exceptions, and
    // a flag still pending for one of them would raise it at the next waiting x87 instruction.
    __asm__ volatile("fnclex");
    fpu_control_t word = fpu_control_t(before);
    _FPU_SETCW(word);
    SetFloatingPointControl();
    _FPU_GETCW(word);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the altered control word in force for the rest of the run.
    _FPU_SETCW(saved);
    QCOMPARE(int(word), after);
#else
    QSKIP("no x87 unit on this processor");
#endif
}

void TstApplication::errorDisplay_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern");

    const QString title = QStringLiteral("tst_application");
    const QString report = QStringLiteral("Application Error");
    const QString module = QStringLiteral("tst_application");
    // A cell must have exactly the type of its column, so each lambda is wrapped in Failure. The
    // last cell is a regular expression, hence the escaping of texts that are meant literally.
    QTest::newRow("conversion error shown with a full stop")
        << Failure([] { throw calc::EConvertError("'abc' is not a valid integer value"); })
        << 1 << title << QRegularExpression::escape("'abc' is not a valid integer value.");
    QTest::newRow("any Exception shown the same way")
        << Failure([] { throw calc::Exception("Stop!"); }) << 1 << title
        << QRegularExpression::escape("Stop!");
    // The tags must reach the user as typed characters. The message ends in a greater-than sign,
    // whose code 0x3E lies above the full stop's, so it gains a full stop as well.
    QTest::newRow("rich text stays plain")
        << Failure([] { throw calc::Exception("<b>x</b><img src=\"/etc/passwd\">"); })
        << 1 << title << QRegularExpression::escape("<b>x</b><img src=\"/etc/passwd\">.");
    // With no box expected, the empty caption and pattern are never compared.
    QTest::newRow("EAbort is silent") << Failure([] { throw EAbort(); }) << 0
                                      << QString() << QString();
    QTest::newRow("standard error goes to the last-resort report")
        << Failure([] { throw std::runtime_error("disk full"); }) << 1 << report
        << "Exception std::runtime_error in module " + module + " at " + kAddress
            + "\\.\ndisk full\\.";
    // A thrown int carries no message, so the second line is empty and the box's text ends right
    // after the first line break.
    QTest::newRow("object outside any error class")
        << Failure([] { throw 42; }) << 1 << report
        << "Exception int in module " + module + " at " + kAddress + "\\.\n";
}

void TstApplication::errorDisplay()
{
    QFETCH(Failure, failure);
    QFETCH(int, boxes);
    QFETCH(QString, caption);
    QFETCH(QString, pattern);

    Failing failing;
    failing.failure = failure;
    const auto handler = Guarded(&failing, &Failing::Handler);
    // The program goes on after each error: the same failure shows again.
    for (int round = 1; round <= 2; ++round) {
        const SeenBoxes seen = CloseBoxesDuring(handler);
        // Shows that the handler really ran in this round, which matters most for the silent
        // failure, where no box proves it.
        QCOMPARE(failing.calls, round);
        QCOMPARE(seen.count, boxes);
        if (boxes == 0)
            continue;
        QCOMPARE(seen.caption, caption);
        // The anchors make the pattern cover the whole text. Unlike a dollar sign, \z does not
        // accept a line break left over at the end.
        QVERIFY2(QRegularExpression("\\A" + pattern + "\\z").match(seen.text).hasMatch(),
                 qPrintable(seen.text));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.buttonCount, 1);
        QCOMPARE(seen.textFormat, Qt::PlainText);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QVERIFY(!seen.hasParent);
        QVERIFY(seen.wasActiveModal);
    }
}

void TstApplication::notifyNetShowsEscapedError()
{
    FailingReceiver receiver;
    QEvent event(QEvent::User);
    // Starts as false, so it can turn true only if sendEvent() returns normally and reports the
    // event as handled, although the receiver threw in the middle of it.
    bool handled = false;
    const SeenBoxes seen
        = CloseBoxesDuring([&] { handled = QCoreApplication::sendEvent(&receiver, &event); });
    QVERIFY(handled);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, QStringLiteral("'event' is not a valid integer value."));
}

void TstApplication::lastResortReportAlsoOnStandardError()
{
    // Standard error is redirected at the level of its file descriptor, so the file catches the
    // report by whatever route it is written. The flushes on either side keep buffered text on the
    // right side of the switch.
    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    Failing failing;
    failing.failure = [] { throw std::out_of_range("index 7"); };
    const SeenBoxes seen = CloseBoxesDuring(Guarded(&failing, &Failing::Handler));
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    // The checks wait until standard error is back in place, since a failing one returns at once
    // and would leave later output going into the file.
    QCOMPARE(seen.count, 1);
    // The duplicated descriptor shares its position with the file object, so after the report has
    // been written reading would start at the end.
    QVERIFY(captured.seek(0));
    const QString written = QString::fromLocal8Bit(captured.readAll());
    QCOMPARE(written, seen.text + "\n");
    QVERIFY2(written.startsWith("Exception std::out_of_range in module "), qPrintable(written));
    QVERIFY2(written.endsWith(".\nindex 7.\n"), qPrintable(written));
}

void TstApplication::longMessageStaysWhole()
{
    TForm1 form;
    form.show();
    auto* edit1 = form.findChild<QLineEdit*>("Edit1");
    auto* button1 = form.findChild<QPushButton*>("Button1");
    QString pasted;
    pasted.reserve(1 << 20);
    // Each pass adds two characters, so the loop stops at exactly 1048576 after 524288 passes. An
    // x comes at i = 0 and then every 97 passes, which keeps the text from being a number in any
    // notation.
    for (int i = 0; pasted.size() < (1 << 20); ++i)
        pasted += QString::number(i % 10) + (i % 97 == 0 ? u'x' : u'7');
    edit1->setText(pasted);
    // QLineEdit cuts a text at its maximum length, 32767 characters by default. Without this check
    // a shortened input could go unnoticed and the test would prove nothing about long messages.
    QCOMPARE(edit1->text().size(), pasted.size());

    const SeenBoxes seen = CloseBoxesDuring([&] { button1->click(); });
    QCOMPARE(seen.count, 1);
    const QString whole = "'" + pasted + "' is not a valid integer value.";
    // The complete message belongs in the box's details, while the label shows an excerpt: its
    // first 600 and last 100 characters are checked below, and the last 100 include the reason for
    // the error.
    QCOMPARE(seen.detailedText, whole);
    QVERIFY2(seen.text.size() < 1000, "the label must not lay out a megabyte");
    QVERIFY(seen.text.startsWith(whole.left(600)));
    QVERIFY(seen.text.endsWith(whole.right(100)));
    QCOMPARE(seen.textFormat, Qt::PlainText);
}

void TstApplication::separatorFollowsSettingsNotice_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("result");
    QTest::newRow("German through LC_ALL") << QByteArray("LC_ALL") << QByteArray("de_DE.UTF-8")
                                           << true << "2147483647,5";
    QTest::newRow("Russian through LC_NUMERIC")
        << QByteArray("LC_NUMERIC") << QByteArray("ru_RU.UTF-8") << true << "2147483647,5";
    QTest::newRow("C.UTF-8 writes a full stop")
        << QByteArray("LC_ALL") << QByteArray("C.UTF-8") << true << "2147483647.5";
    // The same locale as in the first row but without the event: the full stop must stay, so a
    // changed variable alone has no effect until the application is notified.
    QTest::newRow("no notice, no change") << QByteArray("LC_ALL") << QByteArray("de_DE.UTF-8")
                                          << false << "2147483647.5";
}

void TstApplication::separatorFollowsSettingsNotice()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, locale);
    QFETCH(bool, notice);
    QFETCH(QString, result);

    // Opens the locale just to learn whether the system has it. Without this, a missing locale
    // would look like a wrong separator further down.
    if (locale_t available = newlocale(LC_NUMERIC_MASK, locale.constData(), locale_t(nullptr)))
        freelocale(available);
    else
        QFAIL(qPrintable("locale " + locale
                         + " is not generated: add it to /etc/locale.gen and run locale-gen"));

    // LC_ALL outranks LC_NUMERIC, which outranks LANG, so both stronger variables have to go
    // before LANG can set the known starting point.
    qunsetenv("LC_ALL");
    qunsetenv("LC_NUMERIC");
    qputenv("LANG", "C.UTF-8");
    QEvent reset(QEvent::LocaleChange);
    // Sent rather than posted, so the separator has already been read anew when the next line
    // checks it.
    QCoreApplication::sendEvent(qApp, &reset);
    QCOMPARE(QString::fromStdString(calc::DecimalSeparator()), QStringLiteral("."));

    qputenv(variable.constData(), locale);
    if (notice) {
        // This one goes through the event queue, which takes ownership and deletes the event,
        // hence the new; processEvents() delivers it before the form is used.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LocaleChange));
        QCoreApplication::processEvents();
    }
    TForm1 form;
    form.show();
    form.findChild<QLineEdit*>("Edit1")->setText("2147483647");
    form.findChild<QLineEdit*>("Edit2")->setText("1");
    form.findChild<QPushButton*>("Button1")->click();
    QCOMPARE(form.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), result);
}

// Qt Test finds this slot by its name and runs it after each test function and each data row, also
// when a check has failed and returned early, so no row starts with the locale of the one before.
void TstApplication::cleanup()
{
    // The locale variables go back to what the suite was started with.
    for (const FoundVariable& variable : FoundLocaleVariables()) {
        if (variable.set)
            qputenv(variable.name, variable.value);
        else
            qunsetenv(variable.name);
    }
    // Comes after the variables are restored, so that the application reads the restored values;
    // otherwise the last row's separator would stay in use.
    QEvent notice(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &notice);
}

int main(int argc, char* argv[])
{
    // Taken before the application object exists, so that nothing its constructor or a test does
    // to the environment can get into the snapshot.
    FoundLocaleVariables();
    TApplication application(argc, argv);
    TstApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
