#include "ui/win32/text.h"

#include "calc/errors.h"
#include "calc/integer_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConversionError, TheMessageShowsTheTextAsTyped)
{
    // The whole path of a click: the box's UTF-16 text to the calculation and its message back.
    const std::wstring texts[] = { L"abc",
                                   L"\xD800",
                                   L"12\xDC00",
                                   L"\x0661\x0662",
                                   L"\x200F"
                                   L"5",
                                   L"\x0007\t1" };
    for (const std::wstring &text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        try {
            calc::ParseInputInteger(win32::Utf8FromUtf16(text));
            ADD_FAILURE() << "accepted";
        } catch (const calc::EConvertError &error) {
            EXPECT_EQ(win32::Utf16FromUtf8(error.Message()),
                      L"'" + text + L"' is not a valid integer value");
        }
    }
}

} // namespace
