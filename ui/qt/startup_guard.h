#pragma once

#include <QString>

class QObject;

// What keeps the program from aborting, hanging or talking at start-up and at its end: the
// floating-point control, the display check, the watch over Qt's messages and the session end.

// Sets the x87 control word to a 64-bit significand and rounding to nearest, leaving the
// exception masks as they are (an unmasked floating exception would be a fatal signal here).
// Does nothing on processors without an x87 unit.
void SetFloatingPointControl();

// Returns whether the environment names a display to open. When it names none, prints one line
// saying so on standard error and returns false.
bool DisplayNamed();

// Writes text to standard error as it stands, in the locale's encoding.
void PrintLine(const QString& line);

// Installs the watch over Qt's messages, before the application object is created: messages
// are held back until ReleaseStartupMessages, so that a display that cannot be opened ends the
// program with one line of its own and exit code 1; a thread that Qt cannot start ends it the
// same way at any time, since Qt would then wait for that thread for ever; Qt's warnings about
// fonts are never printed.
void WatchQtMessages();

// Prints the messages held back since WatchQtMessages and lets later ones through.
void ReleaseStartupMessages();

// Makes SIGTERM and SIGHUP, the end of the session, end every event loop so that the program
// exits with code 0. Before the loop runs, or when the loop does not get to it within a few
// seconds, the process exits with code 0 at once.
void WatchSessionEnd(QObject* owner);

// Notes whether the main event loop is running, for WatchSessionEnd.
void NoteLoopRunning(bool running);

// Puts SIGTERM and SIGHUP back to their default actions.
void StopWatchingSessionEnd();
