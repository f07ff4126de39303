#pragma once

#include "ui/win32/application.h"

#include <gtest/gtest.h>

#include <windows.h>

// The application object with its window, as the program creates it.
class Frame : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_application = new TApplication(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
    }
    static void TearDownTestSuite()
    {
        delete s_application;
        s_application = nullptr;
    }
    inline static TApplication *s_application = nullptr;
};
