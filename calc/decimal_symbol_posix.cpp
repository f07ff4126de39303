#include "decimal_symbol.h"

#include <langinfo.h>
#include <locale.h>

namespace calc {

std::string SystemDecimalSymbol()
{
    std::string symbol;
    // A locale object of its own reads LC_ALL, LC_NUMERIC and LANG afresh and leaves the
    // process's global locale, on which Qt and the C library rely, untouched.
    if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        if (const char *radix = nl_langinfo_l(RADIXCHAR, numeric))
            symbol = radix;
        freelocale(numeric);
    }
    return symbol;
}

} // namespace calc
