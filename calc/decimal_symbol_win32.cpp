#include "decimal_symbol.h"

#include <windows.h>

namespace calc {

std::string SystemDecimalSymbol()
{
    // The calling thread's locale: at start-up the one the process started with, and after a
    // settings notice the user's default, which the frame makes the thread's before the re-read.
    wchar_t symbol[8]{};
    const int length = GetLocaleInfoW(GetThreadLocale(), LOCALE_SDECIMAL, symbol, 8);
    if (length <= 1)
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, symbol, length - 1,
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, symbol, length - 1, text.data(), bytes,
                        nullptr, nullptr);
    return text;
}

} // namespace calc
