#pragma once

#include <cstdint>
#include <string_view>

namespace calc {

// Returns the signed 32-bit integer that `text` denotes: optional leading blanks (code 32 only),
// an optional sign, then a decimal numeral in the signed 32-bit range, or a hexadecimal one
// ("$", "x", "X", "0x" or "0X", then at most eight significant digits) read as a 32-bit
// two's-complement pattern, which a minus sign negates modulo 2^32. Nothing may follow the digits.
// Throws EConvertError with "'<text>' is not a valid integer value" for every other text.
std::int32_t ParseInputInteger(std::string_view text);

} // namespace calc
