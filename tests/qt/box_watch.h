#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// What a test saw of the message boxes that opened while an action ran.
struct SeenBoxes
{
    int count = 0;
    QString caption;
    QString text;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    int buttonCount = 0;
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasParent = false;
    bool wasActiveModal = false;
};

// Runs action and closes every message box that opens meanwhile with its OK button, recording
// the last one. The boxes are found as a person would see them: among the top-level widgets,
// from a timer that runs inside the box's own event loop.
inline SeenBoxes CloseBoxesDuring(const std::function<void()> &action)
{
    SeenBoxes seen;
    QList<QPointer<QMessageBox>> handled;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || handled.contains(box))
                continue;
            handled.append(box);
            ++seen.count;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.detailedText = box->detailedText();
            seen.icon = box->icon();
            seen.standardButtons = box->standardButtons();
            seen.buttonCount = int(box->buttons().size());
            seen.textFormat = box->textFormat();
            seen.modality = box->windowModality();
            seen.hasParent = box->parentWidget() != nullptr;
            seen.wasActiveModal = QApplication::activeModalWidget() == box;
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start();
    action();
    watch.stop();
    return seen;
}
