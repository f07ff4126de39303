#include "ui/qt/first_line.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

void ReplaceFirstLine(QPlainTextEdit *box, const QString &text)
{
    QTextDocument *document = box->document();
    const QTextBlock block = document->firstBlock();
    int length = block.length() - 1;
    if (auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout())) {
        layout->ensureBlockLayout(block);
        if (block.layout() && block.layout()->lineCount() > 0)
            length = block.layout()->lineAt(0).textLength();
    }
    // A line that ends in a line separator (U+2028) counts it as its last character; the
    // separator is that line's line break and stays.
    if (length > 0 && document->characterAt(block.position() + length - 1) == QChar::LineSeparator)
        --length;
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + length, QTextCursor::KeepAnchor);
    // Turning undo off and on again empties the undo stack, so the replacement cannot be undone.
    box->setUndoRedoEnabled(false);
    cursor.insertText(text);
    box->setUndoRedoEnabled(true);
    box->setTextCursor(cursor);
}
