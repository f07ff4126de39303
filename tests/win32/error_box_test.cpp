#include "ui/win32/error_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FitsSystemMessageBox, OnlyAShortPlainLineGoesToTheSystemBox)
{
    EXPECT_TRUE(win32::FitsSystemMessageBox(L"'abc' is not a valid integer value."));
    EXPECT_TRUE(win32::FitsSystemMessageBox(L"'\x05E9\x05DC' is not a valid integer value."));
    EXPECT_TRUE(win32::FitsSystemMessageBox(std::wstring(48, L'9')));
    EXPECT_FALSE(win32::FitsSystemMessageBox(std::wstring(49, L'9')));
    EXPECT_FALSE(win32::FitsSystemMessageBox(L"'" + std::wstring(200, L'1') + L"' is not"));
    EXPECT_FALSE(win32::FitsSystemMessageBox(L"'a\tb' is not a valid integer value."));
    EXPECT_FALSE(win32::FitsSystemMessageBox(L"'\x202E" L"ab' is not a valid integer value."));
    EXPECT_FALSE(win32::FitsSystemMessageBox(L"'\x2067" L"ab' is not a valid integer value."));
}

} // namespace
