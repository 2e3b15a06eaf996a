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

// The shortest form of a float that reads back to it (std::to_chars without
// a format): libc++ 14 has to_chars for integers only. The fewest digits
// that read back, written fixed or in the exponent form, whichever is
// shorter (fixed on a tie).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value)
{
    char exponent[32];
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(exponent, sizeof exponent, "%.*e", digits - 1, double(value));
        if (std::strtof(exponent, nullptr) == value)
            break;
    }
    std::snprintf(exponent, sizeof exponent, "%.*e", digits - 1, double(value));
    const int power = std::atoi(std::strchr(exponent, 'e') + 1);
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.*f", digits - 1 - power > 0 ? digits - 1 - power : 0, double(value));
    const char* best = std::strlen(fixed) <= std::strlen(exponent) ? fixed : exponent;
    const size_t size = std::strlen(best);
    if (size > size_t(last - first))
        return {last, errc::value_too_large};
    std::memcpy(first, best, size);
    return {first + size, errc()};
}
}  // namespace std
#endif
