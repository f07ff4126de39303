#pragma once

#include <exception>

// Shows the last-resort report for an error object, as a message box when a display is open, and
// always on standard error. The address and module it names are those of the code that caught
// the error and called this function.
[[gnu::noinline]] void ShowLastResortReport(std::exception_ptr error);
