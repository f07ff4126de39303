#include "decimal_symbol.h"

#include <emscripten.h>

#include <cstdlib>

namespace calc {
namespace {

// The decimal part of a number written by the JavaScript engine's default number format, which
// follows the browser's (or node's) language, as a UTF-8 text the caller frees; the empty text
// when there is none.
// clang-format off
EM_JS(char*, DefaultNumberFormatDecimal, (), {
    let symbol = "";
    try {
        const part = new Intl.NumberFormat(undefined).formatToParts(1.5).find(p => p.type === "decimal");
        if (part)
            symbol = part.value;
    } catch (e) {
    }
    const size = lengthBytesUTF8(symbol) + 1;
    const bytes = _malloc(size);
    stringToUTF8(symbol, bytes, size);
    return bytes;
});
// clang-format on

} // namespace

std::string SystemDecimalSymbol()
{
    char *symbol = DefaultNumberFormatDecimal();
    std::string text = symbol ? symbol : "";
    std::free(symbol);
    return text;
}

} // namespace calc
