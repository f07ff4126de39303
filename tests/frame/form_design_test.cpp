/*
 * Checks the rules that hold between the controls of kFormDesign: unique names, boxes inside the
 * client area, a tab order without gaps, and labels and pictures that match their controls. The
 * tests walk the table, and references by name go through frame::FindControl, whose lookup the
 * first test checks against that table. They only read the data, so they can run in any order.
 */
#include "ui/frame/form_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using frame::ControlDesign;
using frame::ControlKind;
using frame::kFormDesign;

std::string Name(const ControlDesign &control)
{
    return std::string(control.name);
}

bool Overlap(const frame::Rect &a, const frame::Rect &b)
{
    // Strict comparisons let two boxes share an edge: with left 0, width 10 beside left 10, the
    // test 10 < 10 is false, so they do not overlap.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
            && b.top < a.top + a.height;
}

TEST(FormDesign, EveryControlIsFoundByItsOwnNameAndNoOtherName)
{
    std::set<std::string_view> names;
    for (const ControlDesign &control : kFormDesign.controls) {
        SCOPED_TRACE(Name(control));
        EXPECT_TRUE(names.insert(control.name).second) << "a second control of this name";
        // Compares addresses, so the lookup must return the table's own element and not an equal
        // copy; the loop variable has to stay a reference for this.
        EXPECT_EQ(frame::FindControl(control.name), &control);
    }
    // An unknown name, an empty one and one in lower case must all give null, not the first or
    // nearest control.
    EXPECT_EQ(frame::FindControl("Form1"), nullptr);
    EXPECT_EQ(frame::FindControl(""), nullptr);
    EXPECT_EQ(frame::FindControl("edit1"), nullptr);
}

TEST(FormDesign, NoTwoControlsOverlapAndAllLieInTheClientArea)
{
    const auto &controls = kFormDesign.controls;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const frame::Rect &box = controls[i].box;
        SCOPED_TRACE(Name(controls[i]));
        EXPECT_GT(box.width, 0);
        EXPECT_GT(box.height, 0);
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.left + box.width, kFormDesign.clientSize.width);
        EXPECT_LE(box.top + box.height, kFormDesign.clientSize.height);
        // Starting at i + 1 takes each pair once, which is enough as Overlap is symmetric, and
        // keeps a control from being compared with itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(Overlap(box, controls[j].box)) << "overlaps " << Name(controls[j]);
    }
}

TEST(FormDesign, TheTabStopsAreTheBoxesAndTheButtonNumberedWithoutGaps)
{
    // Slot n holds the name of the control with tab order n, and an empty view marks a free slot,
    // so the controls may stand in the table in any sequence.
    std::vector<std::string_view> order;
    for (const ControlDesign &control : kFormDesign.controls) {
        SCOPED_TRACE(Name(control));
        const bool takesFocus = control.kind == ControlKind::Edit
                || control.kind == ControlKind::Button || control.kind == ControlKind::Memo;
        EXPECT_EQ(control.tabOrder != frame::kNoTabStop, takesFocus);
        if (!takesFocus)
            continue;
        // Must stop the test here: a negative number would become a huge index in the conversion
        // to std::size_t below.
        ASSERT_GE(control.tabOrder, 0);
        if (order.size() <= std::size_t(control.tabOrder))
            order.resize(std::size_t(control.tabOrder) + 1);
        EXPECT_TRUE(order[std::size_t(control.tabOrder)].empty())
                << "a second control at this place";
        order[std::size_t(control.tabOrder)] = control.name;
    }
    // Tab orders 0 and 2 alone would make three slots with slot 1 still empty, giving a count of
    // 1.
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string_view()), 0)
            << "a gap in the tab order";
}

TEST(FormDesign, EachLabelNamesABoxThatTakesItsTextAsItsName)
{
    for (const ControlDesign &control : kFormDesign.controls) {
        SCOPED_TRACE(Name(control));
        if (control.kind != ControlKind::Label) {
            EXPECT_TRUE(control.labelFor.empty());
            continue;
        }
        const ControlDesign *box = frame::FindControl(control.labelFor);
        // An assertion that ends the test, because the lines below dereference the pointer.
        ASSERT_NE(box, nullptr) << "names no control";
        EXPECT_EQ(box->kind, ControlKind::Edit);
        EXPECT_EQ(box->accessibleName, control.text);
        EXPECT_EQ(control.accessibleName, control.text);
        // The label stands to the left of its box, on the box's lines.
        EXPECT_LT(control.box.left + control.box.width, box->box.left);
        EXPECT_GE(control.box.top, box->box.top);
        EXPECT_LE(control.box.top + control.box.height, box->box.top + box->box.height);
    }
}

TEST(FormDesign, EachPictureFitsItsControlAndIsNamedForScreenReaders)
{
    int pictures = 0;
    for (const ControlDesign &control : kFormDesign.controls) {
        SCOPED_TRACE(Name(control));
        // Comparing the two conditions checks both directions: a picture control has a file, and
        // no other kind has one.
        EXPECT_EQ(control.kind == ControlKind::Picture, !control.picture.file.empty());
        if (control.kind != ControlKind::Picture)
            continue;
        ++pictures;
        EXPECT_FALSE(control.accessibleName.empty());
        EXPECT_GT(control.picture.size.width, 0);
        EXPECT_GT(control.picture.size.height, 0);
        // At the design size the picture is drawn at its own size, never shrunk.
        EXPECT_LE(control.picture.size.width, control.box.width);
        EXPECT_LE(control.picture.size.height, control.box.height);
    }
    // Without this count the test would also pass on a table with no pictures, as the loop would
    // skip every control.
    EXPECT_EQ(pictures, 2);
}

TEST(FormDesign, AnInputBoxIsAsHighAsItsTextAndBorders)
{
    for (const ControlDesign &control : kFormDesign.controls) {
        SCOPED_TRACE(Name(control));
        if (control.kind == ControlKind::Edit) {
            // Ties the height to the text height, so a change of textHeight or editBorders needs
            // the edit boxes changed with it.
            EXPECT_EQ(control.box.height, kFormDesign.textHeight + kFormDesign.editBorders);
        }
    }
}

TEST(FormDesign, TextsKeepTheirCharactersThroughTheBuild)
{
    // The data's texts are written into C++ by the build: Cyrillic, a superscript, a root sign
    // and an asterisk come through as the definition has them.
    EXPECT_EQ(kFormDesign.caption, u"\u0424\u0443\u043d\u043a\u0446\u0438\u044f");
    // The expected texts are written as escapes, so they do not depend on the encoding in which
    // this source is read.
    EXPECT_EQ(frame::FindControl("Button1")->text,
              u"\u0412\u044b\u0447\u0438\u0441\u043b\u0438\u0442\u044c");
    EXPECT_EQ(frame::FindControl("Memo1")->accessibleName,
              u"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442");
    EXPECT_EQ(frame::FindControl("Image1")->accessibleName, u"\u221a(F\u00b2 + F)");
    EXPECT_EQ(frame::FindControl("Image2")->accessibleName, u"F = x * y");
}

} // namespace
