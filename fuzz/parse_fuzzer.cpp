// Every text either parses to a value whose decimal form parses back to the same value, or is
// rejected with exactly the fixed message around the raw text.

#include "calc/errors.h"
#include "calc/integer_input.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::int32_t value;
    try {
        value = calc::ParseInputInteger(text);
    } catch (const calc::EConvertError &e) {
        std::string expected = "'";
        expected.append(text);
        expected += "' is not a valid integer value";
        if (e.Message() != expected)
            std::abort();
        return 0;
    }
    // Only ASCII can be accepted.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 128)
            std::abort();
    if (calc::ParseInputInteger(std::to_string(value)) != value)
        std::abort();
    return 0;
}
