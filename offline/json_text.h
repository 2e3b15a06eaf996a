// Small text helpers for the offline reports: printf-style formatting into a
// std::string, and a JSON string literal.
#pragma once
#include <cstdio>
#include <string>

template <typename... Values>
std::string formatText(const char* pattern, Values... values)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// `s` quoted for JSON: quotes and backslashes escaped, control characters as
// \u00XX.
inline std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += formatText("\\u%04x", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
