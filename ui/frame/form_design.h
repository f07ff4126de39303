#pragma once

// The main window's definition as constexpr data: the window's caption, place, size, colour and
// font, the design constants of its layout, and each control with its kind, design box, text, tab
// order and accessible name. The data is written by the build from form_design.json, the one
// definition that every program is built from or held to; lengths are pixels at the design
// density.

#include "ui/frame/layout_rules.h"

#include <span>
#include <string_view>

namespace frame {

enum class ControlKind { Label, Picture, Edit, Button, Memo };

// The tab order of a control that takes no focus.
inline constexpr int kNoTabStop = -1;

struct Color
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A picture control's picture: its file under resources/ and its own size.
struct PictureDesign
{
    std::string_view file;
    Size size;
};

struct ControlDesign
{
    std::string_view name;
    ControlKind kind;
    // The client rectangle at the design density. A label fits itself to its text, keeping its
    // left and top edges; an input box takes the height its font and borders give it.
    Rect box;
    std::u16string_view text;
    // The place in the tab order, from 0, or kNoTabStop.
    int tabOrder;
    // For a label, the name of the box it names; empty for any other control.
    std::string_view labelFor;
    // The name the platform's accessibility interface reports for the control.
    std::u16string_view accessibleName;
    // Empty for a control that is no picture.
    PictureDesign picture;
};

struct FormDesign
{
    std::string_view name;
    std::u16string_view caption;
    // The outer window's position on the screen and its outer size, frame and caption included.
    Rect bounds;
    // The client area's size that the frame leaves of the outer size.
    Size clientSize;
    Color color;
    std::u16string_view fontFace;
    // The font's height as the definition gives it: negative, a character height of -fontHeight
    // pixels at the design density.
    int fontHeight;
    // The density the layout was made for, in dots per inch.
    int designDensity;
    // The height of the text "0" in the font at the design density; the layout rescales by the
    // running font's height against it.
    int textHeight;
    // An input box is as high as its font's text height and this many thin borders.
    int editBorders;
    // In the order the definition lists them.
    std::span<const ControlDesign> controls;
};

} // namespace frame

#include "ui/frame/form_design_data.h"

namespace frame {

// Returns the control of kFormDesign named `name`, or nullptr when there is none.
constexpr const ControlDesign *FindControl(std::string_view name)
{
    for (const ControlDesign &control : kFormDesign.controls) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

} // namespace frame
