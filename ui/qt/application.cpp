#include "ui/qt/application.h"

#include "calc/formula.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/outer_size.h"
#include "ui/qt/window_name.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

TApplication *Application = nullptr;

namespace {

// The name of the desktop entry; the window class and the Wayland app id that match the window
// to it.
constexpr auto kDesktopName = "formula";

int &PrepareQt(int &argc)
{
    // Whole-number ratios only: the window applies the font and T/13 rules for the density itself.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    WatchQtMessages();
    return argc;
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(PrepareQt(argc), argv), m_title(ApplicationTitle(CommandPath()))
{
    ReleaseStartupMessages();
    StartPoolThread();
    Application = this;
    // The application name becomes the window class, which must not be empty: an empty title
    // leaves it to the desktop entry's name.
    setApplicationName(m_title.isEmpty() ? QString::fromLatin1(kDesktopName) : m_title);
    setDesktopFileName(QString::fromLatin1(kDesktopName));
    setWindowIcon(QIcon(QStringLiteral(":/icons/formula.png")));
    LoadQtTranslation();
    InstallAccessibleRoles();
    WatchSessionEnd(this);
}

TApplication::~TApplication()
{
    while (!m_forms.empty())
        m_forms.pop_back();
    StopWatchingSessionEnd();
    Application = nullptr;
}

QString TApplication::Title() const
{
    return m_title;
}

void TApplication::Initialize() { }

int TApplication::Run()
{
    if (m_forms.empty())
        return 0;
    TakeFocusWithoutWindowManager(m_forms.front().get());
    m_forms.front()->show();
    WriteLegacyWindowName(m_forms.front().get());
    NoteLoopRunning(true);
    const int exitCode = exec();
    NoteLoopRunning(false);
    return exitCode;
}

void TApplication::HandleException(std::exception_ptr error)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget *grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
    } catch (const calc::Exception &e) {
        ShowException(e);
    } catch (...) {
        ShowLastResortReport(std::current_exception());
    }
}

void TApplication::ShowException(const calc::Exception &error)
{
    ShowErrorBox(WithFullStop(QString::fromStdString(error.Message())), Title());
}

bool TApplication::notify(QObject *receiver, QEvent *event)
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

bool TApplication::event(QEvent *event)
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
