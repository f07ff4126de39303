// For every x and y the result text has the shape the formula guarantees: "0" when F is 0 or -1,
// else the digits of F (or of -F - 1 for negative F), one separator, and a fraction between
// 0.4142 and 0.5 without a trailing zero, at most 16 characters in all.

#include "calc/formula.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::int32_t x, y;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    const std::int64_t f = calc::Product(x, y);
    const std::string text = calc::FormatResultText(calc::FormulaValue(x, y));
    if (text.size() > 16)
        std::abort();
    if (f == 0 || f == -1) {
        if (text != "0")
            std::abort();
        return 0;
    }
    const std::string whole = std::to_string(f > 0 ? f : -f - 1);
    const auto dot = text.find('.');
    if (dot != whole.size() || text.compare(0, dot, whole) != 0 || dot + 1 >= text.size())
        std::abort();
    if (text.back() == '0')
        std::abort();
    // The fraction as a whole number of its digits: 0.4142 <= fraction <= 0.5.
    const std::string digits = text.substr(dot + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        std::abort();
    std::string padded = digits;
    padded.resize(15, '0');
    const long long fraction = std::atoll(padded.c_str()); // in units of 10^-15
    if (fraction < 414200000000000LL || fraction > 500000000000000LL)
        std::abort();
    return 0;
}
