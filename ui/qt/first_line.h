#pragma once

#include <QString>

class QPlainTextEdit;

// Replaces the first displayed line of box with text, in one edit that the box's undo cannot take
// back. The first displayed line ends at the first line break or at the first wrap, whichever
// comes first; the line break and everything after it stay. Afterwards the caret stands behind
// the inserted text and nothing is selected. The box's wrapping is that of its current width.
void ReplaceFirstLine(QPlainTextEdit *box, const QString &text);
