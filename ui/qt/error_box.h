#pragma once

#include <QString>

// Shows text in a message box: application-modal, no owner, plain text, the stop icon and one
// OK button, caption as given (empty when it is empty). The whole text stands in the box in a
// read-only view that can be selected and copied, laid out left to right whatever the text
// holds, wrapped at word boundaries or, for a word wider than the box, anywhere, and scrolled
// when it is longer than the box. On X11 the box stays out of taskbars and pagers and is
// transient for the active window. The window that was active, and its focus, are active again
// afterwards.
void ShowErrorBox(const QString &text, const QString &caption);
