#include "ui/qt/text_boxes.h"

#include <QKeyEvent>
#include <QMimeData>

EditBox::EditBox(QWidget* parent)
    : QLineEdit(parent)
{
}

void EditBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent sideways(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
            event->modifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
        QLineEdit::keyPressEvent(&sideways);
        event->setAccepted(true);
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

MemoBox::MemoBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

QString MemoBox::WithPlainLineBreaks(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void MemoBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = event->modifiers()
        & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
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

void MemoBox::insertFromMimeData(const QMimeData* source)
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
