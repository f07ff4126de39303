#pragma once

#include "extended.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace calc {

// Returns F, the low 32 bits of the mathematical product x * y read as two's complement:
// it wraps around on overflow by design (65536 * 65536 gives 0).
std::int32_t Product(std::int32_t x, std::int32_t y);

// Returns Z = sqrt(F^2 + F) for F = Product(x, y), in the extended format. F^2 + F = F * (F + 1)
// lies in [0, 2^62 - 2^31] and is exact; the root is the only rounding. Z is 0 when F is 0 or -1,
// else sqrt(2) <= Z < 2147483647.5.
Extended FormulaValue(std::int32_t x, std::int32_t y);

// Returns the decimal text of z with at most 15 significant digits and the current decimal
// separator: "0" for zero, else the digits before the separator, then the separator and the
// remaining digits if any, without trailing zeros. Defined for z == 0 and 1 <= z < 2^31, the
// values FormulaValue yields. The digits come from z scaled to 18 digits in the extended format
// (each step rounded as the format rounds), then cut to 15 digits by the 16th.
std::string FormatResultText(const Extended &z);

// The room FormatResultTextTo needs in its buffer. The longest text has 19 bytes (15 digits and a
// separator of up to four bytes); the writer stores whole 16-byte blocks, hence the margin.
inline constexpr std::size_t kResultTextBufferSize = 32;

// Writes the same text as FormatResultText(z) into `buffer`, which must have room for
// kResultTextBufferSize bytes, and returns its length in bytes; no terminating NUL, and no
// allocation, so that a caller with a buffer of its own pays for the digits alone. Bytes past the
// length may be overwritten.
std::size_t FormatResultTextTo(char *buffer, Extended z);

// Makes `symbol` the process-wide decimal separator when it is exactly one character (one code
// point of well-formed UTF-8, kept as its bytes, at most four); anything else gives ".".
void SetDecimalSeparator(const std::string &symbol);

// Reads the decimal symbol of the user's regional settings as the system reports it now (on
// POSIX the numeric locale the environment names: LC_ALL, LC_NUMERIC, LANG; on Windows the
// thread's locale) and sets it with SetDecimalSeparator, without touching the process's global
// locale. A failure to read it gives ".".
void ReadDecimalSeparator();

// Returns the current decimal separator, "." until ReadDecimalSeparator finds another.
const std::string &DecimalSeparator();

} // namespace calc
