#pragma once

#include <string>

namespace calc {

// Returns the decimal symbol of the user's regional settings as the system reports it now, as
// UTF-8; the empty text when it cannot be read. Each platform has its own source file.
std::string SystemDecimalSymbol();

} // namespace calc
