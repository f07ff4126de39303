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
void PrintLine(const QString &line);

// Returns whether the process's address-space limit leaves room for the window system's
// libraries, threads and buffers. When it does not, prints one line saying so on standard error
// and returns false. Below that room, allocations fail inside the window system's libraries,
// which do not all check for it, and the program would end by a crash instead of this line.
bool AddressSpaceSuffices();

// Returns whether the process's stack limit leaves room for the deepest calls of the window
// system's libraries. When it does not, prints one line saying so on standard error and returns
// false: below that room the program would end by a stack overflow, without a word.
bool StackSuffices();

// Makes an allocation that fails where no error display can run, and an error that would end
// the program uncaught, end it with one line on standard error and exit code 1: "cannot start"
// before the main event loop runs, "cannot go on" while it runs. Qt's libraries are built
// without exception support, so an error thrown inside them, which is how they report a failed
// allocation, cannot be caught on its way out.
void EndFailuresWithOneLine();

// Ends the program with the one line for an allocation that failed and exit code 1. Writes
// without allocating.
[[noreturn]] void EndOutOfMemory();

// Installs the watch over Qt's messages, before the application object is created: messages
// are held back until ReleaseStartupMessages, so that a display that cannot be opened ends the
// program with one line of its own and exit code 1; a thread that Qt cannot start ends it the
// same way at any time, since Qt would then wait for that thread for ever; Qt's warnings about
// fonts are never printed.
void WatchQtMessages();

// Gives Qt's global thread pool its one thread now, for good. Qt's painting splits large fills
// and image conversions among the pool's threads and waits for them: a thread that could not be
// started later, while the window runs and memory is short, would leave it waiting for ever, and
// so the program could only end. Call once the application object exists.
void StartPoolThread();

// Prints the messages held back since WatchQtMessages and lets later ones through.
void ReleaseStartupMessages();

// Makes SIGTERM and SIGHUP, the end of the session, end every event loop so that the program
// exits with code 0. Before the loop runs, or when the loop does not get to it within a few
// seconds, the process exits with code 0 at once.
void WatchSessionEnd(QObject *owner);

// Notes whether the main event loop is running, for WatchSessionEnd.
void NoteLoopRunning(bool running);

// Puts SIGTERM and SIGHUP back to their default actions.
void StopWatchingSessionEnd();
