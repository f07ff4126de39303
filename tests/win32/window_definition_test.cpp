/*
 * Checks that the window definition loaded from the running program's own resources agrees with
 * the shared form design. The two share no key, so a table here pairs each resource id with a
 * design name, and every look-up goes from id to name to design entry. One test compares the
 * values, the other the sequence of the controls. A loaded control whose id has no row in the
 * table fails both.
 */
#include "ui/win32/window_definition.h"

#include "resources/win32/resource.h"
#include "ui/frame/form_design.h"
#include "ui/win32/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The identifiers the resource script gives the definition's controls.
struct Identified
{
    const char *name;
    int id;
    win32::ControlKind kind;
    // Compared for every kind of control, so 0 demands that a control other than a picture loads
    // with no bitmap id.
    int bitmap;
};
const Identified kIdentified[] = {
    { "Label1", IDC_LABEL1, win32::ControlKind::Label, 0 },
    { "Label2", IDC_LABEL2, win32::ControlKind::Label, 0 },
    { "Image1", IDC_IMAGE1, win32::ControlKind::Picture, IDB_IMAGE1 },
    { "Image2", IDC_IMAGE2, win32::ControlKind::Picture, IDB_IMAGE2 },
    { "Edit1", IDC_EDIT1, win32::ControlKind::Edit, 0 },
    { "Edit2", IDC_EDIT2, win32::ControlKind::Edit, 0 },
    { "Button1", IDC_BUTTON1, win32::ControlKind::Button, 0 },
    { "Memo1", IDC_MEMO1, win32::ControlKind::Memo, 0 },
};

const frame::ControlDesign *DesignOf(int id)
{
    for (const Identified &c : kIdentified) {
        if (c.id == id)
            return frame::FindControl(c.name);
    }
    return nullptr;
}

// A kind without a case falls through to Label, so a new one needs its own case before the
// comparisons can tell it apart.
win32::ControlKind KindOf(frame::ControlKind kind)
{
    switch (kind) {
    case frame::ControlKind::Label:
        return win32::ControlKind::Label;
    case frame::ControlKind::Picture:
        return win32::ControlKind::Picture;
    case frame::ControlKind::Edit:
        return win32::ControlKind::Edit;
    case frame::ControlKind::Button:
        return win32::ControlKind::Button;
    case frame::ControlKind::Memo:
        return win32::ControlKind::Memo;
    }
    return win32::ControlKind::Label;
}

// The table in the program's resources, which the build writes from the shared definition, read
// back as the main window reads it.
TEST(WindowDefinition, TheResourceTableIsTheSharedDefinition)
{
    const frame::FormDesign &design = frame::kFormDesign;
    const win32::WindowDefinition loaded =
            win32::LoadWindowDefinition(GetModuleHandleW(nullptr), IDR_UNIT1);
    EXPECT_EQ(loaded.caption, win32::AsWide(design.caption));
    EXPECT_EQ(loaded.bounds, design.bounds);
    EXPECT_EQ(loaded.color, RGB(design.color.red, design.color.green, design.color.blue));
    EXPECT_EQ(loaded.fontFace, win32::AsWide(design.fontFace));
    // The two sides hold the height with opposite signs: a design height of -11 must load as 11.
    EXPECT_EQ(loaded.fontCharacterHeight, -design.fontHeight);
    EXPECT_EQ(loaded.pixelsPerInch, design.designDensity);
    EXPECT_EQ(loaded.textHeight, design.textHeight);
    // The later loop visits only loaded controls, so this count is what notices one missing from
    // the resource.
    ASSERT_EQ(loaded.controls.size(), design.controls.size());
    for (const Identified &c : kIdentified) {
        SCOPED_TRACE(c.name);
        const frame::ControlDesign *control = frame::FindControl(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(KindOf(control->kind), c.kind);
    }
    for (const win32::ControlDefinition &control : loaded.controls) {
        SCOPED_TRACE(testing::Message() << "control " << control.id);
        const frame::ControlDesign *expected = DesignOf(control.id);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(control.kind, KindOf(expected->kind));
        EXPECT_EQ(control.bounds, expected->box);
        EXPECT_EQ(control.text, win32::AsWide(expected->text));
        for (const Identified &c : kIdentified) {
            if (c.id == control.id) {
                EXPECT_EQ(control.bitmap, c.bitmap);
            }
        }
    }
}

TEST(WindowDefinition, TabStopsInTheirOrderEachAfterTheLabelThatNamesIt)
{
    // The dialog manager takes the tab order, and screen readers a box's name, from the order of
    // creation: the tab stops come in tab order, and each label just before the box it names.
    const win32::WindowDefinition loaded =
            win32::LoadWindowDefinition(GetModuleHandleW(nullptr), IDR_UNIT1);
    // The first tab stop must therefore be numbered kNoTabStop + 1.
    int lastStop = frame::kNoTabStop;
    for (std::size_t i = 0; i < loaded.controls.size(); ++i) {
        const frame::ControlDesign *control = DesignOf(loaded.controls[i].id);
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(std::string(control->name));
        if (control->tabOrder != frame::kNoTabStop) {
            EXPECT_EQ(control->tabOrder, lastStop + 1);
            // Takes the number found, not the one expected, so a gap is reported once: after 3, a
            // 5 fails but a following 6 passes.
            lastStop = control->tabOrder;
        }
        if (!control->labelFor.empty()) {
            // Stops the test before the next element is read when a naming label comes last.
            ASSERT_LT(i + 1, loaded.controls.size());
            // Compares addresses: both look-ups must reach the same design entry.
            EXPECT_EQ(DesignOf(loaded.controls[i + 1].id), frame::FindControl(control->labelFor));
        }
    }
}

} // namespace
