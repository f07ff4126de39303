/*
 * Reports an exception that nothing else handled. ShowLastResortReport rethrows it to learn its
 * class and message, takes the module from its own return address, and prints the text before it
 * tries the message box, so the report is out even if the box fails.
 */
#include "ui/qt/last_resort.h"

#include "calc/errors.h"
#include "ui/qt/error_box.h"
#include "ui/qt/frame_text.h"
#include "ui/qt/startup_guard.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <typeinfo>

namespace {

QString Demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLocal8Bit(status == 0 && demangled ? demangled.get() : name);
}

QString ModuleName(const void* address)
{
    Dl_info info {};
    if (address && dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        return QFileInfo(DecodedAsLocale(QByteArray(info.dli_fname))).fileName();
    return QFileInfo(ExecutablePath()).fileName();
}

} // namespace

void ShowLastResortReport(std::exception_ptr error)
{
    // Holds the caller's address only while this function is not inlined, which its declaration
    // ensures.
    const void* caughtAt = __builtin_return_address(0);
    // The report needs memory of its own: where there is none left, the program ends with one line.
    try {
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
            // There is no object to ask here; the runtime still knows the type, or gives null for
            // a foreign exception.
            const std::type_info* type = abi::__cxa_current_exception_type();
            className = type ? Demangled(type->name()) : QStringLiteral("unknown");
        }
        const QString text = LastResortText(className, ModuleName(caughtAt), caughtAt, message);
        PrintLine(text);
        // Before the application object exists, the printed report is all there is. The box drops
        // the text's final line break.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            ShowErrorBox(text.chopped(1), QStringLiteral("Application Error"));
    } catch (...) {
        EndOutOfMemory();
    }
}
