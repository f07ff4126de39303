#pragma once

// The frame's platform-free text rules (ui/frame) over the system's strings, and the
// executable's path they start from.

#include <string>

namespace win32 {

// Returns the application title for an executable path: the file name after the last backslash,
// cut at its first full stop, every character after the first lower-cased by the user's locale
// (CharLowerW), at most 255 characters.
std::wstring ApplicationTitle(const std::wstring &executablePath);

// Returns the text the error display shows for an error message: a full stop appended when the
// message is not empty and its last character's code is above 46 (the full stop's). The message
// is taken over, not copied: an error text may be millions of characters long.
std::wstring WithFullStop(std::wstring message);

// Returns the full path of the running executable, cut to 255 characters.
std::wstring ExecutablePath();

} // namespace win32
