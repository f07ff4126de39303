#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// A single-line input box. Up and Down move the caret as Left and Right do (with Shift they
// extend the selection, with Ctrl they move by words), and Page Up and Page Down do nothing:
// none of these keys leaves the box, so none of them scrolls the window around it.
class EditBox : public QLineEdit {
    Q_OBJECT

public:
    explicit EditBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A multi-line text box whose line breaks are all of one kind, a new paragraph: Enter, keypad
// Enter, Shift+Enter and Ctrl+Enter each insert one, and a line separator (U+2028) or paragraph
// separator (U+2029) in pasted or dropped text becomes one. So every line the user sees ends
// in a line break that the first-line replacement keeps.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoBox(QWidget* parent = nullptr);

    // Returns text with each line separator and paragraph separator replaced by '\n'.
    static QString WithPlainLineBreaks(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};
