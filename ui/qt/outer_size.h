#pragma once

#include <QSize>

class QWidget;

// Gives the hidden top-level window the client size that makes its outer size, frame included,
// outer, where the window system tells the frame's size before the window is first drawn: on
// X11 the window manager's answer to _NET_REQUEST_FRAME_EXTENTS, asked before the window is
// mapped (the frame's top-left corner stays where the window was placed); on Wayland the
// decorations that Qt draws itself, known once the window is shown and fitted before its first
// frame. Where the frame is not told (no window manager, one that does not answer, a compositor
// that draws its own frame, no window system), the client size stays as it is.
void FitOuterSize(QWidget *window, QSize outer);

// On X11 with no window manager running, where nothing gives a mapped window the input focus,
// gives the top-level window the focus when it is first exposed, so that what is typed at once
// reaches it. Does nothing where a window manager runs, or on other window systems.
void TakeFocusWithoutWindowManager(QWidget *window);
