#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// A single-line input box. Up and Down move the caret as Left and Right do (with Shift they
// extend the selection, with Ctrl they move by words), Ctrl+Home and Ctrl+End as Home and End
// do (with Shift selecting), and Page Up and Page Down do nothing: none of these keys leaves the
// box, so none of them scrolls the window around it.
class EditBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit EditBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A multi-line text box whose line breaks are all of one kind, a new paragraph: Enter, keypad
// Enter, Shift+Enter and Ctrl+Enter each insert one, and a line separator (U+2028) or paragraph
// separator (U+2029) in pasted or dropped text becomes one. So every line the user sees ends
// in a line break that the first-line replacement keeps.
//
// Lines wrap at word boundaries, and a word longer than the box's width wraps anywhere. Qt lays
// out such a word in time that grows with the square of its length (each wrapped line looks
// ahead to the word's end), so a paragraph whose unbreakable stretches are long enough to take
// noticeable time wraps every line anywhere instead, as long as such a paragraph exists.
class MemoBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MemoBox(QWidget *parent = nullptr);

    // Returns text with each line separator and paragraph separator replaced by '\n'.
    static QString WithPlainLineBreaks(QString text);

    // Returns whether wrapping text at word boundaries would take Qt noticeable time: the sum of
    // the squared lengths of its stretches between line-break opportunities is above a bound (a
    // single stretch of about 20,000 characters).
    static bool SlowToWrapAtWords(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void FitWrapMode(int position, int added);
};
