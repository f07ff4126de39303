/*
 * Sorts a caught exception by throwing it again into a chain of handlers, and passes the type name
 * found there through one demangling helper.
 */
#include "ui/frame/caught_error.h"

#include "calc/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace frame {
namespace {

std::string Demangled(const char *name)
{
    int status = 0;
    // The demangler allocates its result with malloc, so free has to release it.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : name;
}

} // namespace

CaughtError DescribeCaughtError(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so that case is answered first.
    if (!error)
        return { "unknown", {}, false };
    try {
        std::rethrow_exception(error);
    } catch (const calc::Exception &e) {
        return { Demangled(typeid(e).name()), e.Message(), true };
    } catch (const std::exception &e) {
        return { Demangled(typeid(e).name()), e.what(), false };
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        return { type ? Demangled(type->name()) : std::string("unknown"), {}, false };
    }
}

} // namespace frame
