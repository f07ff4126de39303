#pragma once

#include <QString>

class QWidget;

// Presents the window as a window and each picture control as a graphic to assistive
// technology (a plain widget would be a panel). Call once the application object exists.
void InstallAccessibleRoles();

// Gives a screen reader text to speak politely, as a notice from control, without moving the
// focus: on the Linux accessibility bus (AT-SPI) an announcement event of control's accessible
// object. Does nothing while no assistive technology listens.
void Announce(QWidget *control, const QString &text);
