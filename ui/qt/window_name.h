#pragma once

class QWidget;

// Writes window's caption into the legacy WM_NAME property of its X11 window in the form the
// X11 inter-client conventions give it: STRING where Latin-1 holds the caption, else
// COMPOUND_TEXT, which names the character sets it uses, so that a reader decodes it into its
// own locale's encoding. Qt writes the caption's UTF-8 bytes there as STRING under a locale
// whose character set is not UTF-8, which every reader shows garbled. Does nothing off X11.
void WriteLegacyWindowName(QWidget *window);
