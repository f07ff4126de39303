#include "ui/qt/application.h"

#include "calc/formula.h"
#include "ui/frame/frame_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTranslator>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

TApplication* Application = nullptr;

namespace {

// A plain-text label lays out about 5 s per megabyte and freezes the program meanwhile, so a
// longer text is shown as its beginning and end, and whole in the box's details.
constexpr qsizetype kWholeTextLimit = 1000;
constexpr qsizetype kShortHead = 700;
constexpr qsizetype kShortTail = 120;

std::u16string_view Utf16(const QString& text)
{
    return { reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()) };
}

QString FromUtf16(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

void PrintLine(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

QString Demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLocal8Bit(status == 0 && demangled ? demangled.get() : name);
}

QString ModuleName(const void* address)
{
    Dl_info info {};
    if (address && dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return QFileInfo(ExecutablePath()).fileName();
}

// Cuts text to its first `head` and last `tail` characters with an ellipsis between, never
// splitting a surrogate pair.
QString ShortForm(const QString& text)
{
    qsizetype head = kShortHead;
    if (text.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tailStart = text.size() - kShortTail;
    if (text.at(tailStart).isLowSurrogate())
        ++tailStart;
    return text.left(head) + QChar(0x2026) + text.mid(tailStart);
}

// Messages that arrive while the platform is being opened are held back: when the display
// cannot be opened Qt reports it with several lines and then aborts, and this program instead
// prints one line and exits with code 1.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> g_heldMessages;
QtMessageHandler g_previousHandler = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_heldMessages.push_back({ type, QByteArray(context.category), text });
        return;
    }
    // The platform plugin's own warning names the cause ("could not connect to display :5").
    QString reason = text.section(u'\n', 0, 0);
    for (const HeldMessage& held : g_heldMessages) {
        if (held.type != QtDebugMsg && held.category.startsWith("qt.qpa")) {
            reason = held.text;
            break;
        }
    }
    PrintLine(QStringLiteral("%1: cannot open a display: %2\n")
                  .arg(ApplicationTitle(ExecutablePath()), reason));
    _exit(1);
}

void ReplayHeldMessages()
{
    for (const HeldMessage& held : g_heldMessages) {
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

int& PrepareQt(int& argc)
{
    // Whole-number ratios only: the window applies the font and T/13 rules for the density itself.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    g_previousHandler = qInstallMessageHandler(HoldStartupMessage);
    return argc;
}

int g_sessionEndPipe[2] = { -1, -1 };

void NoteSessionEnd(int)
{
    [[maybe_unused]] const ssize_t written = ::write(g_sessionEndPipe[1], "q", 1);
}

} // namespace

QString ApplicationTitle(const QString& executablePath)
{
    const auto lowerCase = [](std::u16string_view text) {
        const QString lowered = QLocale::system().toLower(
            QString::fromUtf16(text.data(), qsizetype(text.size())));
        return std::u16string(Utf16(lowered));
    };
    return FromUtf16(frame::ApplicationTitle(Utf16(executablePath), u'/', lowerCase));
}

QString WithFullStop(const QString& message)
{
    return FromUtf16(frame::WithFullStop(Utf16(message)));
}

QString LastResortText(const QString& className, const QString& moduleName, const void* address,
    const QString& message)
{
    return FromUtf16(frame::LastResortText(Utf16(className), Utf16(moduleName),
        reinterpret_cast<std::uintptr_t>(address), Utf16(message), u"\n"));
}

void SetFloatingPointControl()
{
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t word;
    _FPU_GETCW(word);
    // Bits 8-9 are the precision (11: 64-bit significand), bits 10-11 the rounding (00: to
    // nearest); the exception masks in bits 0-5 stay as they are.
    word = fpu_control_t(
        (word & ~fpu_control_t(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(word);
#endif
}

bool DisplayNamed()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    PrintLine(
        QStringLiteral("%1: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n")
            .arg(ApplicationTitle(ExecutablePath())));
    return false;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(PrepareQt(argc), argv)
{
    qInstallMessageHandler(g_previousHandler);
    ReplayHeldMessages();
    Application = this;
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setDesktopFileName(QStringLiteral("formula"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/formula.png")));
    LoadQtTranslation();
    WatchSessionEnd();
}

TApplication::~TApplication()
{
    while (!m_forms.empty())
        m_forms.pop_back();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    Application = nullptr;
}

QString TApplication::Title() const { return applicationName(); }

void TApplication::Initialize() { }

void TApplication::Run()
{
    if (m_forms.empty())
        return;
    m_forms.front()->show();
    exec();
}

void TApplication::HandleException(std::exception_ptr error)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const calc::Exception& e) {
        ShowException(e);
    } catch (...) {
        ShowLastResortReport(std::current_exception());
    }
}

void TApplication::ShowException(const calc::Exception& error)
{
    ShowErrorBox(WithFullStop(QString::fromStdString(error.Message())), Title());
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Handlers are connected through Guarded, so an error gets here only past that net. Qt is
    // built without exception support, so nothing may leave this function.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return true;
    }
}

bool TApplication::event(QEvent* event)
{
    // The nearest thing to a settings notice on Linux: the decimal symbol is read again from
    // the environment, and the next result uses it.
    if (event->type() == QEvent::LocaleChange)
        calc::ReadDecimalSeparator();
    return QApplication::event(event);
}

void TApplication::LoadQtTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator.get());
        m_qtTranslator = std::move(translator);
    }
}

void TApplication::WatchSessionEnd()
{
    // The end of a session reaches the program as SIGTERM or SIGHUP. Every event loop ends at
    // once, an open message box's too, without asking the windows to close, and the program exits
    // with code 0.
    if (g_sessionEndPipe[0] < 0 && ::pipe2(g_sessionEndPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_sessionEndPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte;
        while (::read(g_sessionEndPipe[0], &byte, 1) > 0) { }
        QCoreApplication::exit(0);
    });
    std::signal(SIGTERM, NoteSessionEnd);
    std::signal(SIGHUP, NoteSessionEnd);
}

void ShowLastResortReport(std::exception_ptr error)
{
    const void* caughtAt = __builtin_return_address(0);
    QString className;
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const calc::Exception& e) {
        className = Demangled(typeid(e).name());
        message = QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
        className = Demangled(typeid(e).name());
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        className = type ? Demangled(type->name()) : QStringLiteral("unknown");
    }
    const QString text = LastResortText(className, ModuleName(caughtAt), caughtAt, message);
    PrintLine(text);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        ShowErrorBox(text.chopped(1), QStringLiteral("Application Error"));
}

void ShowErrorBox(const QString& text, const QString& caption)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool whole = text.size() <= kWholeTextLimit;
    QMessageBox box(
        QMessageBox::Critical, caption, whole ? text : ShortForm(text), QMessageBox::Ok);
    // User text is never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (!whole) {
        box.setDetailedText(text);
        // The details view would wrap a long unbroken text at word boundaries only, which takes
        // minutes for a megabyte; wrapping anywhere takes well under a second.
        if (auto* details = box.findChild<QTextEdit*>())
            details->setWordWrapMode(QTextOption::WrapAnywhere);
    }
    box.exec();
    // Without a window manager (and offscreen) nothing hands the activation back.
    if (active) {
        active->activateWindow();
        if (focus && focus->window() == active)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}
