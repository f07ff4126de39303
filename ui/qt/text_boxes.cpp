#include "ui/qt/text_boxes.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace {

// The bound on the sum of squared stretch lengths. Each wrapped line of a stretch looks ahead to
// its end, about 10 ns per character; with some 25 characters to a line of the 161-pixel box a
// stretch of length n costs n * n / 50 such steps, under a tenth of a second at this bound.
constexpr double kSlowWrapBound = 20000.0 * 20000.0;

// The block states that record whether a paragraph is slow to wrap at words.
enum BlockWrap { kUnknown = -1, kFastAtWords = 0, kSlowAtWords = 1 };

} // namespace

EditBox::EditBox(QWidget *parent) : QLineEdit(parent) { }

void EditBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent sideways(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                           event->modifiers(), event->text(), event->isAutoRepeat(),
                           ushort(event->count()));
        QLineEdit::keyPressEvent(&sideways);
        event->setAccepted(true);
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            // The start and the end of the one line are the start and the end of the text: Ctrl
            // changes nothing, and Qt's line box would leave the keys unused.
            QKeyEvent line(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                           event->text(), event->isAutoRepeat(), ushort(event->count()));
            QLineEdit::keyPressEvent(&line);
            event->setAccepted(true);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

MemoBox::MemoBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // The document lays the changed paragraphs out only when they are next needed, after this
    // notice: the wrap mode is settled before that.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { FitWrapMode(position, added); });
}

bool MemoBox::SlowToWrapAtWords(const QString &text)
{
    // A stretch too short to matter on its own can still add up with many others.
    if (double(text.size()) * double(text.size()) <= kSlowWrapBound)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    double sum = 0;
    qsizetype start = 0;
    for (qsizetype next = breaks.toNextBoundary(); next >= 0; next = breaks.toNextBoundary()) {
        const double length = double(next - start);
        sum += length * length;
        if (sum > kSlowWrapBound)
            return true;
        start = next;
    }
    return false;
}

void MemoBox::FitWrapMode(int position, int added)
{
    QTextDocument *text = document();
    bool slow = false;
    const QTextBlock last = text->findBlock(position + added);
    for (QTextBlock block = text->findBlock(position); block.isValid(); block = block.next()) {
        const bool blockSlow = SlowToWrapAtWords(block.text());
        block.setUserState(blockSlow ? kSlowAtWords : kFastAtWords);
        slow = slow || blockSlow;
        if (block == last)
            break;
    }
    // Paragraphs outside the change keep their state: only a change that may have ended the last
    // slow one needs a look at the others.
    if (!slow && wordWrapMode() == QTextOption::WrapAnywhere) {
        for (QTextBlock block = text->firstBlock(); block.isValid() && !slow;
             block = block.next()) {
            if (block.userState() == kUnknown)
                block.setUserState(SlowToWrapAtWords(block.text()) ? kSlowAtWords : kFastAtWords);
            slow = block.userState() == kSlowAtWords;
        }
    }
    const QTextOption::WrapMode mode =
            slow ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

QString MemoBox::WithPlainLineBreaks(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void MemoBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others =
            event->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
    if (enter && others == Qt::NoModifier && !isReadOnly()) {
        // Shift+Enter would insert a line separator inside the paragraph, Ctrl+Enter nothing:
        // each is handled as a plain Enter, which starts a new paragraph.
        QKeyEvent plain(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    if (!text.contains(QChar::LineSeparator) && !text.contains(QChar::ParagraphSeparator)) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(WithPlainLineBreaks(text));
    QPlainTextEdit::insertFromMimeData(&plain);
}
