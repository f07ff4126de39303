/*
 * Tests the Qt side of the program by calling its helpers with prepared rows and by making its
 * handlers fail while a timer watches for the message boxes that result. A box blocks the code
 * that opened it, so a test looks at it from inside the box's own event loop: InspectBoxDuring
 * finds and closes it, and ShownIn copies what it shows into a plain ShownText that outlives it.
 * The locale variables, the working directory, the standard error stream and the clipboard belong
 * to the whole process. The main routine therefore records the locale variables before the
 * application object exists, and cleanup puts them back after each row.
 */
#include "box_watch.h"

#include "calc/errors.h"
#include "calc/formula.h"
#include "tests/frame/frame_cases.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"
#include "ui/qt/error_box.h"

#include <QClipboard>
#include <QKeySequence>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <clocale>
#include <locale.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#  include <fpu_control.h>
#endif

namespace {

// A handler that fails the way the test asks, reached through the same guard as Button1Click.
class Failing : public QObject
{
public:
    // Has to be set before Handler runs: calling an empty std::function throws
    // std::bad_function_call, which would go through the guard in place of the failure the test
    // meant.
    std::function<void()> failure;
    int calls = 0;
    void Handler()
    {
        // Counted before the call, because failure normally leaves by an exception and a line
        // after it would not be reached. The tests compare this count to know that the handler
        // really ran, even where no box is expected.
        ++calls;
        failure();
    }
};

// An object whose event handling fails: only the notify net stands between it and Qt.
class FailingReceiver : public QObject
{
protected:
    bool event(QEvent *event) override
    {
        // Only a user event fails. Others go to QObject, so events that Qt sends to the object by
        // itself do not open boxes that the test did not ask for.
        if (event->type() == QEvent::User)
            throw calc::EConvertError("'event' is not a valid integer value");
        return QObject::event(event);
    }
};

using Failure = std::function<void()>;

// The locale variables that the tests change, as the suite found them.
struct FoundVariable
{
    const char *name;
    // Kept apart from the value, because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing, and cleanup has to restore the one or the other.
    bool set;
    QByteArray value;
};
const std::vector<FoundVariable> &FoundLocaleVariables()
{
    // Filled by the first call and not changed afterwards, so that call has to come before
    // anything alters the environment. A later first call would record a test's own values as the
    // ones to go back to.
    static const std::vector<FoundVariable> found = [] {
        std::vector<FoundVariable> variables;
        for (const char *name : { "LC_ALL", "LC_NUMERIC", "LANG" })
            variables.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        return variables;
    }();
    return found;
}

// Two hexadecimal digits for each byte of a pointer: with pointers of 8 bytes the pattern becomes
// [0-9A-F]{16}. It thereby asks for capital letters and for leading zeros up to the full width.
const QString kAddress = QStringLiteral("[0-9A-F]{%1}").arg(sizeof(void *) * 2);

// Runs action and, for the first message box that opens meanwhile, calls inspect with it while
// it is on screen; then closes it with its OK button. Returns how many boxes opened.
int InspectBoxDuring(const std::function<void()> &action,
                     const std::function<void(QMessageBox *)> &inspect)
{
    // The timer can fire only while an event loop runs. The box's own loop, inside action,
    // provides it, so action does not return until the timer has closed the box. An action that
    // opens no box and runs no loop returns at once with a count of 0.
    int count = 0;
    QTimer watch;
    watch.setInterval(5);
    // The slot refers to locals of this function. That holds because watch is one of them too:
    // when it is destroyed on return, the connection goes with it.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            // Later boxes are counted and closed but not inspected, so what the caller's inspect
            // has stored from the first one is not overwritten, and a second box shows up as a
            // count of 2.
            if (++count == 1)
                inspect(box);
            // The box must have an OK button, since button() gives null for one that is not there.
            // The click ends the box's event loop and lets action go on.
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start();
    action();
    return count;
}

// What the box showed of its text: the view's text, whether each line fits the view's width,
// the number of lines, whether it scrolls, and whether the text can be selected.
struct ShownText
{
    // Stays false when the box has no visible text view. The fields measured from the view then
    // keep their initial values, for example linesFit true, so a test has to check found before it
    // trusts them.
    bool found = false;
    QString text;
    bool linesFit = true;
    int lines = 0;
    bool scrolls = false;
    bool selectable = false;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    // A value that a line starting at the left edge does not give, so that a position never
    // measured cannot pass for the 0 that errorBoxReadsLeftToRight expects.
    qreal startX = -1;
    qreal endX = -1;
    QString label;
    bool labelVisible = false;
    // The view's whole text as a copy gives it.
    QString copied;
    // Whether the characters after the last apostrophe of the first line, the fixed words of the
    // sentence, stand left to right on the screen.
    bool endReadsLeftToRight = false;
    // How many lines end inside a word: neither the last character of the line nor the first of
    // the next is a blank.
    int breaksInsideWords = 0;
    // The height of the view's text area and of one of its lines.
    int viewHeight = 0;
    qreal lineHeight = 0;

    int buttons = 0;
    QString detailedText;
};

// Must be called while the box is on screen, because visibility, wrapping and scroll range are
// those of the shown widget. It changes things as well as reading them: at the end it selects the
// whole text and replaces the clipboard, so a test about focus, selection or clipboard cannot use
// it first.
ShownText ShownIn(QMessageBox *box)
{
    ShownText shown;
    shown.label = box->text();
    shown.buttons = int(box->buttons().size());
    shown.detailedText = box->detailedText();
    // The name that Qt itself gives to the text label inside a QMessageBox. The label can hold the
    // text and still be hidden, which is why its text and its visibility are recorded separately.
    if (auto *label = box->findChild<QLabel *>("qt_msgbox_label"))
        shown.labelVisible = label->isVisible();
    auto *view = box->findChild<QPlainTextEdit *>();
    if (!view || !view->isVisible())
        return shown;
    shown.found = true;
    shown.text = view->toPlainText();
    // The viewport is the area the text is drawn in, without the frame and the scroll bar, so it
    // is the width a line really has.
    const int width = view->viewport()->width();
    // Each block is one paragraph, and its layout holds the lines it was wrapped into.
    // "first\nsecond\tthird\n" has three blocks, the last one empty, and comes to three lines if
    // none of them wraps.
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const QString paragraph = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            ++shown.lines;
            const QTextLine line = layout->lineAt(i);
            if (line.naturalTextWidth() > width)
                shown.linesFit = false;
            // The index, within the paragraph, of the first character after this line. The last
            // line of a paragraph is left out, as no character follows it. If "ab cd" wraps after
            // the blank, end is 3 and character 2 is a blank, so nothing is counted; a long number
            // cut in two has a digit on both sides and counts once.
            const int end = line.textStart() + line.textLength();
            if (i + 1 < layout->lineCount() && end > 0 && !paragraph.at(end - 1).isSpace()
                && !paragraph.at(end).isSpace())
                ++shown.breaksInsideWords;
        }
    }
    shown.scrolls = view->verticalScrollBar()->maximum() > 0;
    shown.viewHeight = view->viewport()->height();
    if (view->document()->firstBlock().layout()->lineCount() > 0)
        shown.lineHeight = view->document()->firstBlock().layout()->lineAt(0).height();

    const Qt::TextInteractionFlags selectable =
            Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    // Compared with the whole mask: a test for a value other than zero would also accept a view
    // that allows selection by mouse alone.
    shown.selectable = (view->textInteractionFlags() & selectable) == selectable;
    const QTextBlock first = view->document()->firstBlock();
    shown.direction = first.textDirection();
    if (first.layout()->lineCount() > 0) {
        const QTextLine line = first.layout()->lineAt(0);
        shown.startX = line.cursorToX(0);
        shown.endX = line.cursorToX(line.textLength());
        const int end = line.textStart() + line.textLength();
        shown.endReadsLeftToRight = true;
        // Walks from the character after the last apostrophe and wants each position to lie
        // strictly to the right of the one before. In "'abc' is not a valid integer value." that
        // apostrophe has index 4 and the line, if not wrapped, ends at 35, so the pairs run from 5
        // and 6 to 33 and 34. Any part laid out from right to left gives a falling pair.
        for (int i = int(first.text().lastIndexOf(u'\'')) + 1; i + 1 < end; ++i) {
            if (line.cursorToX(i) >= line.cursorToX(i + 1))
                shown.endReadsLeftToRight = false;
        }
    }
    // Goes through the clipboard on purpose, to get the characters a user would paste. The view's
    // own text is kept beside it in text, and the two need not be the same.
    view->selectAll();
    view->copy();
    shown.copied = QGuiApplication::clipboard()->text();
    return shown;
}

// Returns how many digits make a word about width pixels wide in the application's font: more than
// half the error box's text width and less than all of it.
int DigitsForWidth(int width)
{
    // Needs the application object, whose font it measures. The result is cut to a whole number,
    // so the word does not come out wider than asked: with a 7 that is 8 px wide, 300 px give 37
    // digits, or 296 px.
    return int(width / QFontMetricsF(QApplication::font()).horizontalAdvance(u'7'));
}

} // namespace

// Lets a std::function stand in a column of test data, which takes only types known to Qt's
// meta-object system. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Failure)

class TstApplication : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: it calls the one ending in _data first and then the test
    // of the same name once for each row. The name cleanup is special too and runs after every
    // row, also after one that failed.
    void applicationTitle_data();
    void applicationTitle();
    void titleOfThisProgram();
    void commandNaming_data();
    void commandNaming();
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
    void errorBoxShowsWholeText_data();
    void errorBoxShowsWholeText();
    void errorBoxReadsLeftToRight_data();
    void errorBoxReadsLeftToRight();
    void errorBoxScrollsByWholeLines();
    void errorBoxKeys_data();
    void errorBoxKeys();
    void executableNameDecodedAsLocale_data();
    void executableNameDecodedAsLocale();
    void separatorFollowsSettingsNotice_data();
    void separatorFollowsSettingsNotice();
    void cleanup();
};

void TstApplication::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    for (const frame_cases::TitleCase &c : frame_cases::TitleCases())
        QTest::newRow(c.name) << "/usr/bin/" + QString::fromStdU16String(c.file)
                              << QString::fromStdU16String(c.title);
    // Only the last part of the path counts: the full stop in My.Apps neither ends the title nor
    // begins an extension.
    QTest::newRow("full stop in a directory name") << "/home/u/My.Apps/Calc.Exe"
                                                   << "Calc";
    // Were the backslash taken for a separator, the title would be "Calc". Instead the whole name
    // stays, its first character as it was, the rest in small letters and the extension gone.
    QTest::newRow("backslash is an ordinary character") << "/srv/C:\\TOOLS\\CALC.EXE"
                                                        << "C:\\tools\\calc";
}

void TstApplication::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

// An @ in a command or search path stands for the temporary directory, whose name is not known
// until the test runs. The last column says whether the command leads to the executable itself.
void TstApplication::commandNaming_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("searchPath");
    QTest::addColumn<bool>("names");
    // In a directory of the test's own: "formula" stands for the executable, "MyCalc" and
    // ".hidden" are symbolic links to it, "hard" a second name of it, "other" another
    // executable, and bin/MyCalc a link that a search finds before the one in the directory.
    const auto row = [](const char *name, const char *command, const char *searchPath, bool names) {
        QTest::newRow(name) << QByteArray(command) << QByteArray(searchPath) << names;
    };
    row("the executable by its path", "@/formula", "", true);
    row("a symbolic link by its path", "@/MyCalc", "", true);
    row("a link whose name begins with a full stop", "@/.hidden", "", true);
    row("a hard link", "@/hard", "", true);
    row("relative to the working directory", "./MyCalc", "", true);
    row("a relative path through a directory", "sub/../MyCalc", "", true);
    row("found along the search path", "MyCalc", "/nonexistent:@", true);
    row("an empty search entry is the working directory", "MyCalc", ":/nonexistent", true);
    row("another executable by its path", "@/other", "@", false);
    row("another executable found first along the path", "other", "@", false);
    // The search has to stop at its first hit: bin/MyCalc is a different file, so the command does
    // not name the executable, although the next entry of the path holds a link that does.
    row("another file of that name found first", "MyCalc", "@/bin:@", false);
    row("a name found nowhere", "Trusted Bank", "@", false);
    row("a path to nothing", "@/missing", "@", false);
    row("a bare name not on the search path", "MyCalc", "/nonexistent", false);
    row("empty", "", "@", false);
}

void TstApplication::commandNaming()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, searchPath);
    QFETCH(bool, names);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QByteArray root = QFile::encodeName(directory.path());
    const QByteArray executable = root + "/formula";
    // The three files have the same content and the same permissions, so CommandNaming can tell
    // them apart only by which file they are. The bin directory is made inside the loop because
    // the last file needs it; making it again does no harm.
    for (const QByteArray &name : { executable, root + "/other", root + "/bin/MyCalc" }) {
        QDir().mkpath(QFile::decodeName(root + "/bin"));
        QFile file(QFile::decodeName(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // A relative target, resolved from the directory that holds the link, while .hidden below has
    // an absolute one. Between them the rows cover both kinds.
    QVERIFY(::symlink("formula", (root + "/MyCalc").constData()) == 0);
    QVERIFY(::symlink(executable.constData(), (root + "/.hidden").constData()) == 0);
    QVERIFY(::link(executable.constData(), (root + "/hard").constData()) == 0);
    // Has to exist for "sub/../MyCalc" to lead anywhere, since the system looks up each part of a
    // path in turn.
    QDir().mkpath(QFile::decodeName(root + "/sub"));
    command.replace("@", root);
    searchPath.replace("@", root);
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(directory.path()));
    const QByteArray named = CommandNaming(command, searchPath, executable);
    // Goes back before the comparison, because a failing QCOMPARE returns from the function at
    // once and would leave the later tests in a directory that is about to be deleted.
    QDir::setCurrent(saved);
    // On success the answer is the command just as it was given, not the path it was resolved to:
    // "./MyCalc" comes back as "./MyCalc". Otherwise it is empty.
    QCOMPARE(named, names ? command : QByteArray());
}

void TstApplication::titleOfThisProgram()
{
    QCOMPARE(Application->Title(), QStringLiteral("tst_application"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tst_application"));
    // A fixed name, unlike the title: it stays "formula" although the program running here is
    // called tst_application. Desktops use it to match a window with its desktop entry.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("formula"));
    QVERIFY2(QGuiApplication::applicationDisplayName() == Application->Title(),
             "a display name of its own would be appended to every window caption");
}

void TstApplication::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    for (const frame_cases::FullStopCase &c : frame_cases::FullStopCases())
        QTest::newRow(c.name) << QString::fromStdU16String(c.message)
                              << QString::fromStdU16String(c.shown);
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
    QTest::newRow("message gets a full stop") << "disk full"
                                              << "disk full.";
    QTest::newRow("full stop not doubled") << "Done."
                                           << "Done.";
    // Differs from the ordinary error box, where "Stop!" is shown unchanged (see
    // errorDisplay_data): in the last-resort text only a full stop already there keeps another
    // from being added.
    QTest::newRow("question mark gets one too") << "Ready?"
                                                << "Ready?.";
    QTest::newRow("empty message") << ""
                                   << "";
    // The message has to go in as plain data. If the text were built by one arg() call after
    // another, a %1 inside the message could be taken for a place still to be filled.
    QTest::newRow("percent sign and %1 stay") << "50% of %1"
                                              << "50% of %1.";
}

void TstApplication::lastResortText()
{
    QFETCH(QString, message);
    QFETCH(QString, ending);
    const auto *address = reinterpret_cast<const void *>(quintptr(0xBEEF));
    // Fills the address up to the full width of a pointer: BEEF has four digits, so with pointers
    // of 8 bytes twelve zeros come before it.
    const QString zeros(int(sizeof(void *) * 2) - 4, u'0');
    QCOMPARE(LastResortText("calc::EConvertError", "formula", address, message),
             "Exception calc::EConvertError in module formula at " + zeros + "BEEF.\n" + ending
                     + "\n");
}

// The values are x87 control words: bits 8 and 9 hold the precision, bits 10 and 11 the rounding,
// and the low six bits mask the exceptions. The function under test sets the first two fields and
// leaves the masks. In the last row 0x0C72 has rounding 3 and precision 0; these become 0 and 3,
// the low byte 0x72 stays, and the result is 0x0372.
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
    // Clears exception flags left by earlier arithmetic. Loading a word that unmasks an exception
    // whose flag is still set would raise it at the next floating-point instruction that checks
    // for one.
    __asm__ volatile("fnclex");
    fpu_control_t word = fpu_control_t(before);
    _FPU_SETCW(word);
    SetFloatingPointControl();
    _FPU_GETCW(word);
    // Restored before the comparison, so that neither the reporting of a failure nor the tests
    // that follow run with the precision, rounding or masks of this row.
    _FPU_SETCW(saved);
    QCOMPARE(int(word), after);
#else
    QSKIP("no x87 unit on this processor");
#endif
}

// The pattern column is a regular expression because the address in a last-resort report changes
// from run to run; fixed messages are escaped. Where boxes is 0, the caption and the pattern are
// not looked at.
void TstApplication::errorDisplay_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern");

    const QString title = QStringLiteral("tst_application");
    const QString report = QStringLiteral("Application Error");
    const QString module = QStringLiteral("tst_application");
    QTest::newRow("conversion error shown with a full stop")
            << Failure([] { throw calc::EConvertError("'abc' is not a valid integer value"); }) << 1
            << title << QRegularExpression::escape("'abc' is not a valid integer value.");
    QTest::newRow("any Exception shown the same way")
            << Failure([] { throw calc::Exception("Stop!"); }) << 1 << title
            << QRegularExpression::escape("Stop!");
    // Read as rich text, this message would show a bold x and try to load a picture. The box has
    // to show the tags as they were written.
    QTest::newRow("rich text stays plain")
            << Failure([] { throw calc::Exception("<b>x</b><img src=\"/etc/passwd\">"); }) << 1
            << title << QRegularExpression::escape("<b>x</b><img src=\"/etc/passwd\">.");
    QTest::newRow("EAbort is silent")
            << Failure([] { throw EAbort(); }) << 0 << QString() << QString();
    QTest::newRow("standard error goes to the last-resort report")
            << Failure([] { throw std::runtime_error("disk full"); }) << 1 << report
            << "Exception std::runtime_error in module " + module + " at " + kAddress
                    + "\\.\ndisk full\\.";
    // An int carries no message, so the report's second line is empty and the pattern ends in the
    // line break before it. This row and the one above also fix the type name, which is the
    // readable one and not the compiler's mangled form.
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
        QCOMPARE(failing.calls, round);
        QCOMPARE(seen.count, boxes);
        if (boxes == 0)
            continue;
        QCOMPARE(seen.caption, caption);
        // \A and \z tie the pattern to the whole text. A $ would also match before a final line
        // break and so let one pass unnoticed.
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
    bool handled = false;
    // sendEvent calls the receiver directly, without an event loop and without Guarded in between,
    // so the exception has to be caught on the way back to this line. That handled comes out true
    // shows that an event whose handler threw is still reported as dealt with.
    const SeenBoxes seen =
            CloseBoxesDuring([&] { handled = QCoreApplication::sendEvent(&receiver, &event); });
    QVERIFY(handled);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, QStringLiteral("'event' is not a valid integer value."));
}

void TstApplication::lastResortReportAlsoOnStandardError()
{
    QTemporaryFile captured;
    QVERIFY(captured.open());
    // Whatever is still buffered goes to the old stream, or it would end up in the captured file.
    // The flush after the box does the same in the other direction, before the descriptor is
    // switched back.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    Failing failing;
    failing.failure = [] { throw std::out_of_range("index 7"); };
    const SeenBoxes seen = CloseBoxesDuring(Guarded(&failing, &Failing::Handler));
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    // The checks wait until the real standard error is back in place, so that a failure among them
    // does not return with the stream still sent to the file.
    QCOMPARE(seen.count, 1);
    // The duplicated descriptor shares its file position with captured, so after the report has
    // been written the position is at the end and reading from there would give nothing.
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
    auto *edit1 = form.findChild<QLineEdit *>("Edit1");
    auto *button1 = form.findChild<QPushButton *>("Button1");
    QString pasted;
    pasted.reserve(1 << 20);
    // Each round adds two characters, a digit and a 7, or an x when i is a multiple of 97, so
    // 524,288 rounds give exactly 1,048,576 characters: "0x172737" and so on. There is no blank in
    // it, which makes it a single word, and the x keeps it from being a number.
    for (int i = 0; pasted.size() < (1 << 20); ++i)
        pasted += QString::number(i % 10) + (i % 97 == 0 ? u'x' : u'7');
    edit1->setText(pasted);
    // A QLineEdit cuts its text at 32,767 characters unless told otherwise, so this makes sure
    // that the whole megabyte is in the field before the button is pressed.
    QCOMPARE(edit1->text().size(), pasted.size());

    ShownText shown;
    const int count = InspectBoxDuring([&] { button1->click(); },
                                       [&](QMessageBox *box) { shown = ShownIn(box); });
    QCOMPARE(count, 1);
    const QString whole = "'" + pasted + "' is not a valid integer value.";
    QCOMPARE(shown.label, whole);
    QVERIFY2(!shown.labelVisible, "the label must not lay out a megabyte");
    QVERIFY(shown.found);
    QCOMPARE(shown.text, whole);
    QVERIFY(shown.scrolls);
    QCOMPARE(shown.buttons, 1);
    QCOMPARE(shown.detailedText, QString());
}

void TstApplication::errorBoxShowsWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls");
    // Whether a line may end inside a word: only where a word is wider than the view.
    QTest::addColumn<bool>("wordsBroken");
    QTest::newRow("short message") << "'abc' is not a valid integer value." << false << false;
    QTest::newRow("200 digits, one word wider than the box")
            << "'" + QString(199, u'1') + "x' is not a valid integer value." << false << true;
    QTest::newRow("1,001 characters") << "'" + QString(500, u'7') + " " + QString(463, u'x')
                    + "' is not a valid integer value."
                                      << true << true;
    QTest::newRow("empty message") << "" << false << false;
    QTest::newRow("line breaks and a tab") << "first\nsecond\tthird\n" << false << false;
    QTest::newRow("19,990 characters of words")
            << "'" + QString("1234567 x ").repeated(1999) + "' is not a valid integer value."
            << true << false;
    QTest::newRow("25,000 characters of words")
            << "'" + QString("1234567 x ").repeated(2500) + "' is not a valid integer value."
            << true << false;
    QTest::newRow("100 kB of words") << QString("1234567 x ").repeated(10240) << true << false;
    // The view holds fifteen lines before it scrolls: by line breaks and by wrapping.
    const auto lines = [](int count, const QString &line) {
        // The lines are numbered from 1, and the callers join them without a break after the last,
        // so the text has exactly as many lines as asked for. That matters at the limit: 15 must
        // not scroll, 16 must.
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << line.arg(i);
        return list;
    };
    for (int count : { 14, 15, 16 }) {
        QTest::newRow(qPrintable(QStringLiteral("%1 lines by line breaks").arg(count)))
                << lines(count, QStringLiteral("line %1")).join(u'\n') << (count > 15) << false;
    }
    // Words that each fill more than half a line, so that every word takes a line of its own.
    for (int count : { 15, 16 }) {
        QTest::newRow(qPrintable(QStringLiteral("%1 lines by wrapping").arg(count)))
                << lines(count, QStringLiteral("%1") + QString(DigitsForWidth(300), u'7'))
                           .join(u' ')
                << (count > 15) << false;
    }
}

void TstApplication::errorBoxShowsWholeText()
{
    QFETCH(QString, text);
    QFETCH(bool, scrolls);
    QFETCH(bool, wordsBroken);
    ShownText shown;
    const int count = InspectBoxDuring([&] { ShowErrorBox(text, "caption"); },
                                       [&](QMessageBox *box) { shown = ShownIn(box); });
    QCOMPARE(count, 1);
    QVERIFY(shown.found);
    QCOMPARE(shown.label, text);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.buttons, 1);
    QCOMPARE(shown.detailedText, QString());
    QVERIFY2(shown.linesFit, "a line is wider than the box and would be cut");
    QCOMPARE(shown.scrolls, scrolls);
    QVERIFY(shown.selectable);
    // Both directions are checked: text whose words fit may break only at blanks, and a word wider
    // than the view has to be broken rather than run out of sight.
    if (!wordsBroken)
        QCOMPARE(shown.breaksInsideWords, 0);
    else
        QVERIFY(shown.breaksInsideWords > 0);
    if (scrolls) {
        // Fifteen whole lines and no part of a sixteenth.
        QCOMPARE(shown.viewHeight, qRound(15 * shown.lineHeight));
    } else {
        // A view that does not scroll has to be high enough for all its lines. Rounding down
        // allows for line heights that are not whole: three lines of 17.5 px make 52.5, and 52 px
        // are enough.
        QVERIFY2(shown.viewHeight >= qFloor(shown.lines * shown.lineHeight),
                 qPrintable(QStringLiteral("%1 lines in a view %2 px high")
                                    .arg(shown.lines)
                                    .arg(shown.viewHeight)));
    }
    if (text.size() > 100 && text.size() < 1000)
        QVERIFY2(shown.lines > 1, "a text wider than the box wraps");
}

void TstApplication::errorBoxScrollsByWholeLines()
{
    // One paragraph of equal words, each a line of its own: wherever the view stands on whole
    // lines it shows the same picture; a view a pixel off shows a strip of a line at the top.
    QStringList words;
    for (int i = 0; i < 300; ++i)
        words << QString(DigitsForWidth(300), u'7');
    const QString text = words.join(u' ');
    // The order matters, as each key starts from where the one before left the view: to the end,
    // back up by a page and a line, to the top, down again, and to the end once more.
    const std::vector<std::pair<const char *, QKeyCombination>> keys = {
        { "Ctrl+End", Qt::ControlModifier | Qt::Key_End },
        { "Page Up", QKeyCombination(Qt::Key_PageUp) },
        { "Up", QKeyCombination(Qt::Key_Up) },
        { "Ctrl+Home", Qt::ControlModifier | Qt::Key_Home },
        { "Page Down", QKeyCombination(Qt::Key_PageDown) },
        { "Page Down again", QKeyCombination(Qt::Key_PageDown) },
        { "Down", QKeyCombination(Qt::Key_Down) },
        { "Ctrl+End again", Qt::ControlModifier | Qt::Key_End },
    };
    QStringList misplaced;
    bool scrolled = false;
    QString sizes;
    const int count = InspectBoxDuring(
            [&] { ShowErrorBox(text, "caption"); },
            [&](QMessageBox *box) {
                auto *view = box->findChild<QPlainTextEdit *>();
                // A failing QVERIFY in here leaves only this function, not the test. The box is
                // still closed afterwards, and the failure is recorded all the same.
                QVERIFY(view);
                view->setFocus();
                // The caret stands at the start or the end of a line: the strip between is
                // compared.
                const auto picture = [view] {
                    // Takes the full height but only the columns from one eighth to five eighths
                    // of the width: in a view 400 px wide, 50 to 249.
                    const int width = view->viewport()->width();
                    return view->viewport()->grab().toImage().copy(width / 8, 0, width / 2,
                                                                   view->viewport()->height());
                };
                const QImage top = picture();
                sizes = QStringLiteral("a view %1 px high, lines %2 px")
                                .arg(view->viewport()->height())
                                .arg(view->document()->firstBlock().layout()->lineAt(0).height());
                for (const auto &[name, key] : keys) {
                    QTest::keyClick(view, key.key(), key.keyboardModifiers());
                    // Keeps the test from passing for nothing: a view that ignored every key would
                    // show the same picture each time.
                    if (view->verticalScrollBar()->value() > 0)
                        scrolled = true;
                    if (picture() != top)
                        misplaced << QString::fromLatin1(name);
                }
            });
    QCOMPARE(count, 1);
    QVERIFY(scrolled);
    QVERIFY2(misplaced.isEmpty(),
             qPrintable(sizes + ": off its lines after " + misplaced.join(QStringLiteral(", "))));
}

void TstApplication::errorBoxReadsLeftToRight_data()
{
    QTest::addColumn<QString>("quoted");
    QTest::newRow("Hebrew with digits") << QStringLiteral("שלום עולם 12");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا");
    QTest::newRow("Latin, for comparison") << QStringLiteral("abc");
    // Directional controls, none of them closed, and marks: none may reorder the sentence
    // around the quoted text.
    const std::pair<const char *, char16_t> controls[] = {
        { "left-to-right embedding", u'\u202A' },    { "right-to-left embedding", u'\u202B' },
        { "pop directional formatting", u'\u202C' }, { "left-to-right override", u'\u202D' },
        { "right-to-left override", u'\u202E' },     { "left-to-right isolate", u'\u2066' },
        { "right-to-left isolate", u'\u2067' },      { "first strong isolate", u'\u2068' },
        { "pop directional isolate", u'\u2069' },    { "left-to-right mark", u'\u200E' },
        { "right-to-left mark", u'\u200F' },         { "Arabic letter mark", u'\u061C' },
    };
    // Each control comes once before Latin letters, where an override or embedding reaches over
    // what follows, and once after Hebrew, where it stands right before the closing apostrophe.
    for (const auto &[name, control] : controls) {
        QTest::addRow("%s before Latin", name) << QChar(control) + QStringLiteral("abc");
        QTest::addRow("%s after Hebrew", name) << QStringLiteral("שלום") + QChar(control);
    }
    QTest::newRow("override closed inside the quote") << QStringLiteral("\u202Eabc\u202C def");
    // The first U+2069 closes the isolate, the second has nothing left to close, and the override
    // after it stays open up to the end of the quote.
    QTest::newRow("isolate closed, then a stray pop")
            << QStringLiteral("\u2067abc\u2069\u2069\u202Edef");
}

void TstApplication::errorBoxReadsLeftToRight()
{
    QFETCH(QString, quoted);
    const QString message = WithFullStop("'" + quoted + "' is not a valid integer value");
    ShownText shown;
    const int count = InspectBoxDuring([&] { ShowErrorBox(message, "caption"); },
                                       [&](QMessageBox *box) { shown = ShownIn(box); });
    QCOMPARE(count, 1);
    QVERIFY(shown.found);
    // Read back exactly: the controls stay in the text, and nothing was added to it.
    QCOMPARE(shown.label, message);
    QCOMPARE(shown.copied, message);
    QCOMPARE(shown.text.size(), message.size());
    // The first strong letter would otherwise decide: for the Hebrew and Arabic rows a paragraph
    // left to itself would run from right to left.
    QCOMPARE(shown.direction, Qt::LeftToRight);
    QVERIFY2(shown.endReadsLeftToRight, "the sentence after the quote is reordered");
    // The opening apostrophe stands at the left edge, the full stop at the right end.
    QCOMPARE(shown.startX, 0.0);
    QVERIFY2(shown.endX > shown.startX,
             qPrintable(QStringLiteral("start %1, end %2").arg(shown.startX).arg(shown.endX)));
}

void TstApplication::errorBoxKeys_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // The part of the message selected before the keys, as [start, end); none when equal.
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    // The object name of the control with the focus after the keys ("" for the OK button), and
    // the clipboard then ("unchanged": the text it held before).
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("clipboard");
    const QString message = QStringLiteral("'abc' is not a valid integer value.");
    const QString rule = QStringLiteral("---------------------------\n");
    // The form in which a whole box is copied: caption, text and button, each between two rules,
    // with three blanks after OK and a line break at the very end. An empty caption leaves an
    // empty line between the first two rules.
    const auto whole = [&](const QString &caption, const QString &text) {
        return rule + caption + "\n" + rule + text + "\n" + rule + "OK   \n" + rule;
    };
    const QKeyCombination copy(Qt::ControlModifier, Qt::Key_C);
    QTest::newRow("Ctrl+C on OK copies the whole box")
            << "formula" << message << 0 << 0 << QList{ copy } << "" << whole("formula", message);
    QTest::newRow("an empty caption stays an empty line")
            << "" << message << 0 << 0 << QList{ copy } << "" << whole("", message);
    // The copy is the message itself: directional controls, which the view does not lay out,
    // and line breaks stay.
    const QString controls = QString::fromUtf8("'\u202Eabc\u2066' is not a valid integer value.");
    QTest::newRow("directional controls in the quote")
            << "formula" << controls << 0 << 0 << QList{ copy } << "" << whole("formula", controls);
    QTest::newRow("a message of two lines") << "formula"
                                            << "first\nsecond" << 0 << 0 << QList{ copy } << ""
                                            << whole("formula", "first\nsecond");
    // Characters 1 to 3 of the message are abc, without the apostrophes. With a selection in the
    // view, Ctrl+C gives just that, without rules or caption.
    QTest::newRow("a selected part of the message is copied alone")
            << "formula" << message << 1 << 4 << QList{ copy } << "ErrorText"
            << "abc";
    const QList<QKeyCombination> moves{
        Qt::Key_Tab,   QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab),
        Qt::Key_Right, Qt::Key_Down,
        Qt::Key_Left,  Qt::Key_Up
    };
    for (const QKeyCombination key : moves) {
        QTest::addRow("%s keeps the focus on OK", qPrintable(QKeySequence(key).toString()))
                << "formula" << message << 0 << 0 << QList{ key } << ""
                << "unchanged";
    }
}

void TstApplication::errorBoxKeys()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, focus);
    QFETCH(QString, clipboard);
    const QString held = QStringLiteral("held by another program");
    // Puts a known text on the clipboard before the box opens, so that a key which must not copy
    // can be told from one that does.
    QGuiApplication::clipboard()->setText(held);
    QString focused = QStringLiteral("no box");
    const int count = InspectBoxDuring(
            [&] { ShowErrorBox(text, caption); },
            [&](QMessageBox *box) {
                if (selectFrom != selectTo) {
                    auto *view = box->findChild<QPlainTextEdit *>(QStringLiteral("ErrorText"));
                    QVERIFY(view);
                    view->setFocus();
                    QTextCursor cursor = view->textCursor();
                    cursor.setPosition(selectFrom);
                    cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
                    view->setTextCursor(cursor);
                }
                for (const QKeyCombination key : keys) {
                    // Looked up anew for each key, because the key before may have moved the
                    // focus, and a real key press goes to whichever control has it.
                    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
                    QTest::keyClick(target, key.key(), key.keyboardModifiers());
                }
                focused = box->focusWidget() ? box->focusWidget()->objectName() : "none";
                // The OK button is recorded as an empty name, as the data rows write it. The other
                // outcomes stay distinct: another control's object name, "none" when nothing has
                // the focus, and "no box" when this code was not reached.
                if (box->focusWidget() == box->button(QMessageBox::Ok))
                    focused.clear();
            });
    QCOMPARE(count, 1);
    QCOMPARE(focused, focus);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard == "unchanged" ? held : clipboard);
}

void TstApplication::executableNameDecodedAsLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("a byte that is not UTF-8")
            << QByteArray("de_DE.UTF-8") << QByteArray("/opt/\xc4RGER.EXE") << "\uFFFDrger";
    QTest::newRow("UTF-8 umlaut") << QByteArray("de_DE.UTF-8")
                                  << QByteArray("/opt/\xc3\x84RGER.EXE") << "Ärger";
    // The sequence e2 82 lacks its third byte. Each of the two bytes becomes a replacement
    // character, and the full stop after them is not swallowed, so the extension is still found
    // and removed.
    QTest::newRow("a sequence cut short before the full stop")
            << QByteArray("C.UTF-8") << QByteArray("/opt/AB\xe2\x82.EXE") << "Ab\uFFFD\uFFFD";
    QTest::newRow("a directory that is not UTF-8")
            << QByteArray("C.UTF-8") << QByteArray("/opt/\xff\xfe/CALC.EXE") << "Calc";
    // The same bytes as in the first row, but in Latin-1 c4 is a whole letter, so the name reads
    // Ärger. Only the locale makes the difference.
    QTest::newRow("Latin-1 locale")
            << QByteArray("de_DE.ISO-8859-1") << QByteArray("/opt/\xc4RGER.EXE") << "Ärger";
}

void TstApplication::executableNameDecodedAsLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, path);
    QFETCH(QString, title);
    if (locale_t available = newlocale(LC_CTYPE_MASK, locale.constData(), locale_t(nullptr)))
        freelocale(available);
    else
        QSKIP(qPrintable("locale " + locale + " is not generated"));
    // Only the environment changes: there is no call of setlocale and no notice to the
    // application, so DecodedAsLocale has to go by the variable as it stands at the time of the
    // call. cleanup takes the value back.
    qputenv("LC_ALL", locale);
    QCOMPARE(ApplicationTitle(DecodedAsLocale(path)), title);
}

void TstApplication::separatorFollowsSettingsNotice_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("result");
    QTest::newRow("German through LC_ALL")
            << QByteArray("LC_ALL") << QByteArray("de_DE.UTF-8") << true << "2147483647,5";
    // Works only because the test removes LC_ALL first: that variable comes before LC_NUMERIC,
    // which in turn comes before LANG.
    QTest::newRow("Russian through LC_NUMERIC")
            << QByteArray("LC_NUMERIC") << QByteArray("ru_RU.UTF-8") << true << "2147483647,5";
    QTest::newRow("C.UTF-8 writes a full stop")
            << QByteArray("LC_ALL") << QByteArray("C.UTF-8") << true << "2147483647.5";
    QTest::newRow("no notice, no change")
            << QByteArray("LC_ALL") << QByteArray("de_DE.UTF-8") << false << "2147483647.5";
}

void TstApplication::separatorFollowsSettingsNotice()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, locale);
    QFETCH(bool, notice);
    QFETCH(QString, result);

    if (locale_t available = newlocale(LC_NUMERIC_MASK, locale.constData(), locale_t(nullptr)))
        freelocale(available);
    else
        QFAIL(qPrintable("locale " + locale
                         + " is not generated: add it to /etc/locale.gen and run locale-gen"));

    // Starts every row from the same point. With the two stronger variables gone, LANG decides,
    // and the notice makes the program take up the full stop, which the check below confirms.
    // Otherwise a comma left from before could pass for the effect of this row.
    qunsetenv("LC_ALL");
    qunsetenv("LC_NUMERIC");
    qputenv("LANG", "C.UTF-8");
    QEvent reset(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &reset);
    QCOMPARE(QString::fromStdString(calc::DecimalSeparator()), QStringLiteral("."));

    qputenv(variable.constData(), locale);
    if (notice) {
        // A posted event belongs to Qt, which deletes it after delivery, so it has to come from
        // new, unlike the event on the stack that sendEvent uses above. processEvents delivers it
        // before the form computes.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LocaleChange));
        QCoreApplication::processEvents();
    }
    TForm1 form;
    form.show();
    // Values whose result has a fraction, since only then does a separator appear in Memo1. In the
    // row without a notice the variable is already German, yet the full stop has to stay.
    form.findChild<QLineEdit *>("Edit1")->setText("2147483647");
    form.findChild<QLineEdit *>("Edit2")->setText("1");
    form.findChild<QPushButton *>("Button1")->click();
    QCOMPARE(form.findChild<QPlainTextEdit *>("Memo1")->toPlainText(), result);
}

void TstApplication::cleanup()
{
    // The locale variables go back to what the suite was started with.
    for (const FoundVariable &variable : FoundLocaleVariables()) {
        if (variable.set)
            qputenv(variable.name, variable.value);
        else
            qunsetenv(variable.name);
    }
    // Sent after the variables are back: the separator changes with the notice and not with the
    // environment alone, so without it the next test would still run with this one's separator.
    QEvent notice(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &notice);
}

int main(int argc, char *argv[])
{
    // Has to come first, for this call takes the record that cleanup restores from, before the
    // application object or a test can touch the variables.
    FoundLocaleVariables();
    // Declared before the test object, and so destroyed after it: the widgets, fonts and clipboard
    // used by the tests need a living application. The value returned at the end is the number of
    // failed tests, 0 when all passed.
    TApplication application(argc, argv);
    TstApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
