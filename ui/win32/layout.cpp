#include "ui/win32/layout.h"

namespace win32 {

int FontHeightForDpi(int characterHeight, int dpi, int designDpi)
{
    // A negative height asks the system for that character height, without the internal leading.
    return -frame::FontHeight(characterHeight, dpi, designDpi);
}

Size ProportionalSize(Size picture, Size control)
{
    if (picture.width <= 0 || picture.height <= 0 || control.width <= 0 || control.height <= 0)
        return {};
    if (picture.width <= control.width && picture.height <= control.height)
        return picture;
    const double aspect = double(picture.width) / double(picture.height);
    Size drawn;
    if (picture.width > picture.height) {
        drawn.width = control.width;
        drawn.height = int(control.width / aspect);
        if (drawn.height > control.height) {
            drawn.height = control.height;
            drawn.width = int(control.height * aspect);
        }
    } else {
        drawn.height = control.height;
        drawn.width = int(control.height * aspect);
        if (drawn.width > control.width) {
            drawn.width = control.width;
            drawn.height = int(control.width / aspect);
        }
    }
    return drawn;
}

} // namespace win32
