#pragma once

#include <QByteArray>
#include <QString>

// The frame's platform-free rules (ui/frame) over Qt's strings, and the executable's path they
// start from.

// Returns the application title for an executable path: the file name after the last '/', cut
// at its first full stop, every character after the first lower-cased by the user's locale, at
// most 255 characters.
QString ApplicationTitle(const QString &executablePath);

// Returns the text the error display shows for an error message: the message with a full stop
// appended when it is not empty and its last character's code is above 46 (the full stop's).
QString WithFullStop(const QString &message);

// Returns the last-resort report: "Exception <class> in module <module> at <address>.",
// a line break, the message, a full stop unless the message is empty or already ends in one,
// and a final line break.
QString LastResortText(const QString &className, const QString &moduleName, const void *address,
                       const QString &message);

// Returns bytes decoded by the character set of the user's locale (LC_CTYPE from the
// environment); a byte that does not belong to a character there becomes U+FFFD.
QString DecodedAsLocale(const QByteArray &bytes);

// Returns the full path of the running executable, decoded by DecodedAsLocale.
QString ExecutablePath();

// Returns command when it names the file executable, else nothing. A command with a '/' names
// the file it reaches from the working directory; one without names the first executable file
// of that name in the directories of searchPath, as a shell finds it. Two names of one file
// (a symbolic or hard link) name the same file.
QByteArray CommandNaming(const QByteArray &command, const QByteArray &searchPath,
                         const QByteArray &executable);

// Returns the path the program was started by, the first word of its command line, when that
// names the running executable (CommandNaming, with PATH), decoded by DecodedAsLocale; else
// ExecutablePath(). A link's name is the name a person started the program by; a name that the
// starting process made up does not count.
QString CommandPath();
