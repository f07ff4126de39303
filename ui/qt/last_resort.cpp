/*
 * Turns a caught error into one text, prints it, and then shows it in a box if a QApplication
 * exists. Printing comes first, so the report is out even if the box fails.
 */
#include "ui/qt/last_resort.h"

#include "ui/frame/caught_error.h"
#include "ui/qt/error_box.h"
#include "ui/qt/frame_text.h"
#include "ui/qt/startup_guard.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

QString ModuleName(const void *address)
{
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname && *info.dli_fname)
        return QFileInfo(DecodedAsLocale(QByteArray(info.dli_fname))).fileName();
    // Stands in when dladdr finds no file for the address.
    return QFileInfo(ExecutablePath()).fileName();
}

} // namespace

void ShowLastResortReport(std::exception_ptr error)
{
    // Must be taken in this function itself: it is the address in the caller to which this call
    // returns.
    const void *caughtAt = __builtin_return_address(0);
    // The report needs memory of its own: where there is none left, the program ends with one line.
    try {
        const frame::CaughtError caught = frame::DescribeCaughtError(error);
        const QString className = QString::fromLocal8Bit(caught.className);
        const QString message = caught.fromCalculation ? QString::fromStdString(caught.message)
                                                       : QString::fromLocal8Bit(caught.message);
        const QString text = LastResortText(className, ModuleName(caughtAt), caughtAt, message);
        PrintLine(text);
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            ShowErrorBox(text.chopped(1), QStringLiteral("Application Error"));
    } catch (...) {
        EndOutOfMemory();
    }
}
