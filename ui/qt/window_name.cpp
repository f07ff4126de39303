#include "ui/qt/window_name.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

void WriteLegacyWindowName(QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display || !window)
        return;
    QByteArray caption = window->windowTitle().toUtf8();
    char *list[] = { caption.data() };
    XTextProperty property{};
    // A character that no set of the conventions holds comes out as a question mark; the
    // caption in the window manager's own property stays whole.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) < 0)
        return;
    XSetWMName(display, Window(window->winId()), &property);
    XFree(property.value);
    XFlush(display);
}
