#include "ui/win32/layout.h"

namespace win32 {

int FontHeightForDpi(int characterHeight, int dpi, int designDpi)
{
    // A negative height asks the system for that character height, without the internal leading.
    return -frame::FontHeight(characterHeight, dpi, designDpi);
}

} // namespace win32
