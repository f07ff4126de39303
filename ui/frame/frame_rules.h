#pragma once

// The application frame's rules that do not depend on the window system: the application title
// derived from the executable's path, the full stop the error display appends, and the text of
// the last-resort report. Texts are UTF-16, the string form of both window systems' toolkits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>
#include <string_view>

namespace frame {

// The title holds at most this many UTF-16 code units.
inline constexpr std::size_t kMaxTitleLength = 255;

// Lower-cases a text by the user's locale; each window system supplies its own.
using LowerCaseFunction = std::function<std::u16string(std::u16string_view)>;

// Returns the application title for an executable path: what follows the last `separator`, cut
// before its first full stop, every character after the first lower-cased by `lowerCase`, then
// cut to kMaxTitleLength code units without splitting a surrogate pair. The first character,
// a surrogate pair counting as one, keeps its case.
std::u16string ApplicationTitle(std::u16string_view executablePath, char16_t separator,
                                const LowerCaseFunction &lowerCase);

// Returns whether the error display appends a full stop to a message: when it is not empty and
// the code of its last code unit is above 46, the full stop's.
bool NeedsFullStop(std::u16string_view message);

// Returns the text the error display shows for an error message: the message with a full stop
// appended when it is not empty and the code of its last code unit is above 46, the full stop's.
// A message ending in a control character, a blank or one of "!\"#$%&'()*+,-." stays as it is.
std::u16string WithFullStop(std::u16string_view message);

// Returns the text a message box puts on the clipboard when it is copied whole (Ctrl+C): a rule of
// 27 dashes, the caption, a rule, the message, a rule, each button's text followed by three
// blanks, and a last rule, every line ended by `lineBreak`. This is the form the system's message
// box copies itself in, so the program's own boxes copy themselves alike.
std::u16string CopiedBoxText(std::u16string_view caption, std::u16string_view message,
                             const std::vector<std::u16string> &buttons,
                             std::u16string_view lineBreak);

// Returns the last-resort report: "Exception <class> in module <module> at <address>.", a line
// break, the message, a full stop unless the message is empty or already ends in one, and a
// final line break. The address is written in upper-case hexadecimal, two digits per byte of a
// pointer. `lineBreak` is the platform's ("\r\n" on Windows, "\n" elsewhere). Nothing in the
// fields is interpreted: a "%s" in the message stands as it is.
std::u16string LastResortText(std::u16string_view className, std::u16string_view moduleName,
                              std::uintptr_t address, std::u16string_view message,
                              std::u16string_view lineBreak);

} // namespace frame
