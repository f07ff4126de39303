#pragma once

// What the last-resort report names of an error that reached it: the error's class and its
// message, as every front end sorts a caught error.

#include <exception>
#include <string>

namespace frame {

struct CaughtError
{
    // The error's class, demangled where the run-time can ("calc::EConvertError", "int"), or
    // "unknown" when the error carries no type.
    std::string className;
    // The error's message: the calculation's own text for a calc::Exception, what() for a
    // standard exception, and empty for anything else.
    std::string message;
    // True when the message is the calculation's, which is UTF-8; what() is in the system's
    // narrow encoding.
    bool fromCalculation = false;
};

// Returns the class and message of `error`; an empty pointer gives the class "unknown". Throws
// std::bad_alloc when there is no memory for the texts.
CaughtError DescribeCaughtError(std::exception_ptr error);

} // namespace frame
