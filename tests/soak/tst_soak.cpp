#include "calc/formula.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <malloc.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

namespace {

constexpr int kClicks = 10000;
constexpr int kWarmUpClicks = 500;
constexpr qint64 kGrowthBound = 1024 * 1024;
constexpr std::uint32_t kSeed = 20240611;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator holds freed blocks back in a quarantine, so the resident size says
// nothing about the program's own memory there; LeakSanitizer checks for leaks at the exit instead.
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif

// The process's resident and proportional set sizes in bytes; -1 where the kernel gives none.
struct Memory
{
    qint64 rss = -1;
    qint64 pss = -1;
};

// The value in bytes of the first "name: N kB" line of a /proc file, or -1.
qint64 ProcField(const char *path, const QByteArray &name)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

Memory MeasureMemory()
{
    // Objects whose deletion is pending go first, and freed heap is given back to the system,
    // so that both readings count memory in use rather than what the allocator keeps in reserve.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    return { ProcField("/proc/self/status", "VmRSS"), ProcField("/proc/self/smaps_rollup", "Pss") };
}

QString KiB(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("n/a") : QStringLiteral("%1 kB").arg(bytes / 1024);
}

QString Growth(qint64 from, qint64 to)
{
    return from < 0 || to < 0 ? QStringLiteral("n/a")
                              : QStringLiteral("%1 kB").arg((to - from) / 1024);
}

// A text that denotes value, in one of the forms a person types: decimal, with leading blanks,
// a sign or leading zeros, or hexadecimal after one of its prefixes, negative values also as a
// minus before the pattern of their magnitude.
QString TextOf(std::int32_t value, int form)
{
    const auto pattern = std::uint32_t(value);
    const QString magnitude = QString::number(value < 0 ? -qint64(value) : qint64(value));
    switch (form % 7) {
    case 0:
        return QString::number(value);
    case 1:
        return QStringLiteral("   ") + QString::number(value);
    case 2:
        return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude;
    case 3:
        return QStringLiteral("$") + QString::number(pattern, 16).toUpper();
    case 4:
        return QStringLiteral("0x") + QString::number(pattern, 16);
    case 5:
        return QStringLiteral("-X") + QString::number(0u - pattern, 16);
    default:
        return (value < 0 ? QStringLiteral("-000") : QStringLiteral("000")) + magnitude;
    }
}

// A text that is no whole number, of one of several kinds; n makes it differ from click to click.
QString InvalidText(int n)
{
    const QString number = QString::number(n);
    switch (n % 12) {
    case 0:
        return number + QStringLiteral("a");
    case 1:
        return QString();
    case 2:
        return QString(1 + n % 5, u' ');
    case 3:
        return number + QStringLiteral(" ");
    case 4:
        return number + QStringLiteral(".5");
    case 5:
        return QString::number(2147483648LL + n);
    case 6:
        return QStringLiteral("$1") + QString::number(n, 16).rightJustified(8, u'0');
    case 7:
        return QStringLiteral("--") + number;
    case 8:
        return QStringLiteral("0x");
    case 9:
        return QStringLiteral("\t") + number;
    case 10:
        return QStringLiteral("%s%n%x") + number;
    default:
        return QStringLiteral("<b>\u0661\u0662</b>") + number;
    }
}

QString ConversionMessage(const QString &text)
{
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value.");
}

QString ExpectedResult(std::int32_t x, std::int32_t y)
{
    return QString::fromStdString(calc::FormatResultText(calc::FormulaValue(x, y)));
}

// What the error path must leave as it found it.
struct WindowState
{
    QString edit1;
    QString edit2;
    QString memo;
    int edit1Cursor = 0;
    int edit2Cursor = 0;
    int memoCursor = 0;
    QString focus;

    bool operator==(const WindowState &) const = default;

    QString Describe() const
    {
        return QStringLiteral("Edit1 '%1' (caret %2), Edit2 '%3' (caret %4), Memo1 '%5' (caret "
                              "%6), focus %7")
                .arg(edit1)
                .arg(edit1Cursor)
                .arg(edit2)
                .arg(edit2Cursor)
                .arg(memo)
                .arg(memoCursor)
                .arg(focus);
    }
};

// Closes every message box with its OK button as soon as it is shown, from the box's own event
// loop, and records what it saw.
class BoxCloser : public QObject
{
public:
    int count = 0;
    QString text;
    QString caption;
    bool wasActiveModal = false;

    void Forget()
    {
        count = 0;
        text.clear();
        caption.clear();
        wasActiveModal = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box)
            return false;
        const QPointer<QMessageBox> shown(box);
        QMetaObject::invokeMethod(
                this,
                [this, shown] {
                    if (!shown)
                        return;
                    ++count;
                    text = shown->text();
                    caption = shown->windowTitle();
                    wasActiveModal = QApplication::activeModalWidget() == shown;
                    shown->button(QMessageBox::Ok)->click();
                },
                Qt::QueuedConnection);
        return false;
    }
};

// The offscreen platform says once per message box that it cannot pass size hints on; thousands of
// those lines would only bury the figures, so that one notice is dropped and the rest pass on.
QtMessageHandler g_testLogHandler = nullptr;

void DropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    g_testLogHandler(type, context, text);
}

} // namespace

// Long use of the main window: ten thousand clicks of the button, alternating valid inputs,
// invalid inputs (each shows the error box, which is closed again) and text typed into the output
// box. Every result must be the core's, every error must leave the window exactly as it was, and
// the process's memory must not grow after a warm-up. Prints its figures.
class TstSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tenThousandClicks();

private:
    BoxCloser m_closer;
};

void TstSoak::initTestCase()
{
    g_testLogHandler = qInstallMessageHandler(DropSizeHintNotice);
    qApp->installEventFilter(&m_closer);
}

void TstSoak::cleanupTestCase()
{
    qApp->removeEventFilter(&m_closer);
    qInstallMessageHandler(g_testLogHandler);
}

void TstSoak::tenThousandClicks()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *edit1 = form->findChild<QLineEdit *>("Edit1");
    auto *edit2 = form->findChild<QLineEdit *>("Edit2");
    auto *button1 = form->findChild<QPushButton *>("Button1");
    auto *memo1 = form->findChild<QPlainTextEdit *>("Memo1");
    QVERIFY(edit1 && edit2 && button1 && memo1);

    const auto state = [&] {
        QWidget *focus = QApplication::focusWidget();
        return WindowState{ edit1->text(),
                            edit2->text(),
                            memo1->toPlainText(),
                            edit1->cursorPosition(),
                            edit2->cursorPosition(),
                            memo1->textCursor().position(),
                            focus ? focus->objectName() : QStringLiteral("none") };
    };
    // Presses the button with the mouse or, while it has the focus, with the space bar.
    const auto click = [&](bool byKey) {
        if (byKey)
            QTest::keyClick(form->windowHandle(), Qt::Key_Space);
        else
            QTest::mouseClick(button1, Qt::LeftButton);
    };
    // The part of the output box after its first line: what a click must leave in place.
    const auto afterFirstLine = [&] {
        const QString text = memo1->toPlainText();
        const qsizetype lineBreak = text.indexOf(u'\n');
        return lineBreak < 0 ? QString() : text.mid(lineBreak);
    };

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<std::int32_t> anyValue(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> smallValue(-70000, 70000);
    constexpr std::array<std::int32_t, 8> kEdges{ 0,
                                                  -1,
                                                  1,
                                                  std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max(),
                                                  65536,
                                                  46341,
                                                  -46341 };
    const auto nextValue = [&](int n) {
        switch (n % 4) {
        case 0:
            return kEdges[std::size_t(n / 4) % kEdges.size()];
        case 1:
            return smallValue(random);
        default:
            return anyValue(random);
        }
    };
    qInfo("soak: random seed %u", kSeed);

    int valid = 0;
    int invalid = 0;
    int typed = 0;
    Memory warm;
    QElapsedTimer clock;
    clock.start();
    qint64 warmUpAt = 0;
    for (int n = 0; n < kClicks; ++n) {
        const QString where = QStringLiteral("click %1: ").arg(n + 1);
        // In turn: a valid click, an invalid one, then typing into the output box and a valid
        // click. The button is pressed by mouse and by key in alternate rounds.
        const int kind = n % 3;
        const bool byKey = (n / 3) % 2 == 1 && kind != 2;
        if (kind == 1) {
            const bool xInvalid = (n / 3) % 4 != 3;
            const QString bad = InvalidText(n / 3);
            const QString good = TextOf(nextValue(n), n / 3);
            edit1->setText(xInvalid ? bad : good);
            edit2->setText(xInvalid ? (n % 2 ? InvalidText(n / 3 + 1) : good) : bad);
            // Carets somewhere inside the texts, so that their return is checked too.
            edit1->setCursorPosition(int(edit1->text().size() / 2));
            edit2->setCursorPosition(0);
            const WindowState before = state();
            QVERIFY2(before.focus == QLatin1String("Button1"),
                     qPrintable(where + before.Describe()));
            m_closer.Forget();
            click(byKey);
            QVERIFY2(m_closer.count == 1,
                     qPrintable(where + QStringLiteral("%1 error boxes").arg(m_closer.count)));
            QVERIFY2(m_closer.wasActiveModal, qPrintable(where + "the error box was not modal"));
            QVERIFY2(m_closer.text == ConversionMessage(bad),
                     qPrintable(where + m_closer.text + " instead of " + ConversionMessage(bad)));
            QVERIFY2(m_closer.caption == Application->Title(),
                     qPrintable(where + m_closer.caption));
            // Offscreen the window's activation after the box can still be a queued event.
            for (int wait = 0; wait < 200 && !form->isActiveWindow(); ++wait)
                QTest::qWait(wait == 0 ? 0 : 10);
            QVERIFY2(form->isActiveWindow(),
                     qPrintable(where + "the window is not active after the error box"));
            const WindowState after = state();
            QVERIFY2(after == before,
                     qPrintable(where + "before " + before.Describe() + "; after "
                                + after.Describe()));
            ++invalid;
        } else {
            if (kind == 2) {
                const QPoint inside = memo1->viewport()->rect().center();
                QTest::mouseClick(memo1->viewport(), Qt::LeftButton, {}, inside);
                QVERIFY2(QApplication::focusWidget() == memo1,
                         qPrintable(where + "Memo1 took no focus"));
                QTest::keyClick(memo1, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(memo1, QStringLiteral("typed %1").arg(n));
                QTest::keyClick(memo1, Qt::Key_Return);
                QTest::keyClicks(memo1, QStringLiteral("note"));
                const QString expected = QStringLiteral("typed %1\nnote").arg(n);
                QVERIFY2(memo1->toPlainText() == expected,
                         qPrintable(where + memo1->toPlainText()));
                ++typed;
            }
            const std::int32_t x = nextValue(n);
            const std::int32_t y = nextValue(n + 1);
            edit1->setText(TextOf(x, n / 3));
            edit2->setText(TextOf(y, n / 3 + 3));
            const QString rest = afterFirstLine();
            m_closer.Forget();
            click(byKey);
            const QString expected = ExpectedResult(x, y) + rest;
            QVERIFY2(m_closer.count == 0,
                     qPrintable(where + "an error box for " + edit1->text() + " and "
                                + edit2->text()));
            QVERIFY2(memo1->toPlainText() == expected,
                     qPrintable(where + edit1->text() + " and " + edit2->text() + " gave '"
                                + memo1->toPlainText() + "' instead of '" + expected + "'"));
            QVERIFY2(QApplication::focusWidget() == button1,
                     qPrintable(where + "focus left the button"));
            ++valid;
        }
        if (n + 1 == kWarmUpClicks) {
            warm = MeasureMemory();
            warmUpAt = clock.elapsed();
        }
    }
    const qint64 elapsed = clock.elapsed();
    const Memory end = MeasureMemory();

    qInfo("soak: %d clicks: %d valid, %d invalid (error box opened and closed each time), %d after "
          "typing into the output box",
          kClicks, valid - typed, invalid, typed);
    qInfo("soak: RSS after %d clicks %s, after %d clicks %s, growth %s (bound %lld kB)",
          kWarmUpClicks, qPrintable(KiB(warm.rss)), kClicks, qPrintable(KiB(end.rss)),
          qPrintable(Growth(warm.rss, end.rss)), kGrowthBound / 1024);
    qInfo("soak: PSS after %d clicks %s, after %d clicks %s, growth %s", kWarmUpClicks,
          qPrintable(KiB(warm.pss)), kClicks, qPrintable(KiB(end.pss)),
          qPrintable(Growth(warm.pss, end.pss)));
    qInfo("soak: %.1f s in all, %.1f s after the warm-up, %.0f us per click", elapsed / 1000.0,
          (elapsed - warmUpAt) / 1000.0, elapsed * 1000.0 / kClicks);

    if (!kMemoryMeasurable) {
        qInfo("soak: AddressSanitizer build: memory growth not judged (its quarantine keeps freed "
              "memory resident); LeakSanitizer checks for leaks at the exit");
        return;
    }
    QVERIFY2(warm.rss > 0 && end.rss > 0, "no resident size in /proc/self/status");
    // The resident size is this process's alone; the proportional one also moves when other
    // processes map or unmap the same libraries, so it is shown but not judged.
    QVERIFY2(end.rss - warm.rss <= kGrowthBound,
             qPrintable(QStringLiteral("RSS grew by %1 kB after the warm-up")
                                .arg((end.rss - warm.rss) / 1024)));
}

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TstSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
