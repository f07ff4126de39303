#pragma once

// What the web build's C++ library lacks of C++20, from the compiler's own built-ins.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From)
         && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
        bit_cast(const From &from) noexcept
{
    return __builtin_bit_cast(To, from);
}

} // namespace std
#endif
