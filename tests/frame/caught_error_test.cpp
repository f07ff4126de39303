/*
 * Runs a table of errors, from the calculation's own classes to a plain int and a null pointer,
 * through frame::DescribeCaughtError and compares the class name, message and origin flag with the
 * row. std::make_exception_ptr wraps each error, so the test needs no throw or catch of its own.
 */
#include "ui/frame/caught_error.h"

#include "calc/errors.h"
#include "ui/frame/abort.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

// Has no base class and so no what() to read: its row expects the class name with an empty
// message.
struct NoStandardError
{
};

class OwnError : public calc::Exception
{
public:
    // The bytes D0 A4 are U+0424 in UTF-8, and the row expects the same bytes back, so the message
    // must pass through unconverted.
    OwnError() : calc::Exception("own \xD0\xA4 text") { }
};

struct CaughtErrorCase
{
    const char *name;
    std::exception_ptr error;
    frame::CaughtError expected;
};

TEST(CaughtError, EachKindOfErrorByItsClassAndMessage)
{
    // The %s row shows that a message is never used as a format string. The bad_alloc text comes
    // from the library itself, since its wording differs between implementations.
    const CaughtErrorCase cases[] = {
        { "the conversion error",
          std::make_exception_ptr(calc::EConvertError("'x' is not a valid integer value")),
          { "calc::EConvertError", "'x' is not a valid integer value", true } },
        { "the calculation's root class",
          std::make_exception_ptr(calc::Exception("")),
          { "calc::Exception", "", true } },
        { "a class of the program's own",
          std::make_exception_ptr(OwnError()),
          { "(anonymous namespace)::OwnError", "own \xD0\xA4 text", true } },
        { "the silent error",
          std::make_exception_ptr(EAbort()),
          { "EAbort", "Operation aborted", true } },
        { "a standard error",
          std::make_exception_ptr(std::runtime_error("disk %s full")),
          { "std::runtime_error", "disk %s full", false } },
        { "no memory",
          std::make_exception_ptr(std::bad_alloc()),
          { "std::bad_alloc", std::bad_alloc().what(), false } },
        { "a number", std::make_exception_ptr(42), { "int", "", false } },
        { "a class of no standard error",
          std::make_exception_ptr(NoStandardError()),
          { "(anonymous namespace)::NoStandardError", "", false } },
        { "no error at all", nullptr, { "unknown", "", false } },
    };
    for (const CaughtErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const frame::CaughtError seen = frame::DescribeCaughtError(c.error);
        EXPECT_EQ(seen.className, c.expected.className);
        EXPECT_EQ(seen.message, c.expected.message);
        EXPECT_EQ(seen.fromCalculation, c.expected.fromCalculation);
    }
}

} // namespace
