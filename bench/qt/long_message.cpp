// Prints how long the error box takes to open for a long text pasted into Edit1, from the press
// of the button to the box being on screen with the whole text laid out in its view. Beside it
// the time Qt's input box takes to take the pasted text and to give up the focus when the button
// is pressed with the mouse. As a baseline the same measurement for a box that lays out its whole
// text in the label.

#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Digits with one letter in the middle, one word of the whole size; or words of seven digits
// and a letter, which the box wraps at their ends.
QString Pasted(qsizetype size, bool words)
{
    QString text;
    text.reserve(size);
    for (int i = 0; text.size() < size; ++i)
        text += words && i % 10 == 8 ? QChar(u' ') : QChar(u'0' + i % 10);
    text.truncate(size);
    text[size / 2] = u'x';
    return text;
}

// Runs action and returns the milliseconds until a message box is visible; closes it.
double MillisecondsToBox(const std::function<void()> &action)
{
    QElapsedTimer clock;
    double opened = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                opened = double(clock.nsecsElapsed()) / 1e6;
                box->done(QMessageBox::Ok);
            }
        }
    });
    watch.start();
    clock.start();
    action();
    return opened;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TForm1 form;
    form.show();
    auto *edit1 = form.findChild<QLineEdit *>("Edit1");
    auto *button1 = form.findChild<QPushButton *>("Button1");
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("%-28s %6s %10s %14s %10s\n", "text", "runs", "paste ms", "focus out ms",
                "to box ms");
    for (const bool words : { false, true })
        for (qsizetype size : { qsizetype(100) << 10, qsizetype(1) << 20, qsizetype(10) << 20 }) {
            const int runs = size > (1 << 20) ? 3 : 5;
            std::vector<double> paste;
            std::vector<double> focusOut;
            std::vector<double> box;
            for (int run = 0; run < runs; ++run) {
                edit1->clear();
                edit1->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                QElapsedTimer clock;
                clock.start();
                edit1->setText(Pasted(size, words));
                QCoreApplication::processEvents();
                paste.push_back(double(clock.nsecsElapsed()) / 1e6);
                clock.restart();
                button1->setFocus(Qt::MouseFocusReason);
                QCoreApplication::processEvents();
                focusOut.push_back(double(clock.nsecsElapsed()) / 1e6);
                box.push_back(MillisecondsToBox([&] { button1->click(); }));
            }
            std::printf("%-28s %6d %10.1f %14.1f %10.1f\n",
                        qPrintable(QStringLiteral("%1 KB of %2 in Edit1")
                                           .arg(size >> 10)
                                           .arg(words ? "words" : "digits")),
                        runs, Median(paste), Median(focusOut), Median(box));
        }
    for (qsizetype size : { qsizetype(10) << 10, qsizetype(100) << 10, qsizetype(1) << 20 }) {
        std::vector<double> box;
        const int runs = size >= (1 << 20) ? 1 : 3;
        for (int run = 0; run < runs; ++run) {
            box.push_back(MillisecondsToBox([&] {
                QMessageBox whole(QMessageBox::Critical, "formula", Pasted(size, false),
                                  QMessageBox::Ok);
                whole.setTextFormat(Qt::PlainText);
                whole.exec();
            }));
        }
        std::printf("%-28s %6d %10s %14s %10.1f\n",
                    qPrintable(QStringLiteral("baseline: %1 KB whole label").arg(size >> 10)), runs,
                    "-", "-", Median(box));
    }
    return 0;
}
