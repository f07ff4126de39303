#pragma once

#include <exception>

namespace win32 {

// Shows the last-resort report for an error object: a task-modal message box with no owner,
// captioned "Application Error". The address and module it names are those of the code that
// caught the error and called this function.
[[gnu::noinline]] void ShowLastResortReport(std::exception_ptr error) noexcept;

} // namespace win32
