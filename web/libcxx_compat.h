// Force-included in the browser build: what emscripten's libc++ (14) lacks
// of the C++20 library that the shared code uses.
#pragma once
#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
