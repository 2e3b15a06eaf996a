// UTF-8 (the program's strings) to and from UTF-16 (Windows' W functions),
// for the Windows files of platform/ only.
#pragma once
#include <windows.h>

#include <string>

inline std::wstring widenUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    // This first call, with no output buffer, only counts the UTF-16 units; the second fills the
    // string. Passing the size keeps embedded nulls and leaves the terminator out of the count.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

inline std::string narrowUtf16(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The same two passes, counting bytes: one unit for the euro sign becomes three. CP_UTF8
    // requires the last two arguments to be null.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0)
        return {};
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}
