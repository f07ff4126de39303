#pragma once

#include "calc/errors.h"
#include "ui/frame/abort.h"

#include <windows.h>

#include <string_view>

namespace win32 {

// A failed system call: its message names the call and the system's text for the error code.
class EOSError : public calc::Exception
{
public:
    EOSError(std::string_view call, DWORD code);
};

// Throws EOSError for `call` with the thread's last error code when `ok` is false.
void CheckWin32(bool ok, std::string_view call);

} // namespace win32
