#pragma once

#include "resources/win32/resource.h"
#include "ui/win32/layout.h"

#include <windows.h>

#include <string>
#include <vector>

namespace win32 {

// The kinds of control, numbered as the resource script writes them.
enum class ControlKind {
    Label = KIND_LABEL,
    Picture = KIND_PICTURE,
    Edit = KIND_EDIT,
    Button = KIND_BUTTON,
    Memo = KIND_MEMO,
};

struct ControlDefinition
{
    ControlKind kind;
    int id;
    Rect bounds;
    int bitmap;
    std::wstring text;
};

// A window's layout, properties and controls as stored in the program's resources; lengths are
// pixels at the design density `pixelsPerInch`, where "0" in the font is `textHeight` high.
struct WindowDefinition
{
    std::wstring caption;
    Rect bounds;
    COLORREF color;
    std::wstring fontFace;
    int fontCharacterHeight;
    int pixelsPerInch;
    int textHeight;
    // In z-order, which is also the order in which they are created.
    std::vector<ControlDefinition> controls;
};

// Reads the window definition stored as the RCDATA resource `id`. Throws EOSError when it is
// missing and calc::Exception when it is malformed.
WindowDefinition LoadWindowDefinition(HINSTANCE instance, int id);

} // namespace win32
