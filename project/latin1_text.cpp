/*
 * Converts strings between UTF-8 and Latin-1 by way of code points and words the message for a
 * character that was refused. The code point latin1FromUtf8 reports can go straight to
 * describeCharacter; both use 0xFFFFFFFF for bytes that are not UTF-8.
 */
#include "project/latin1_text.h"

#include <cstdio>
#include <iterator>

#include <utf8cpp/utf8.h>

bool latin1FromUtf8(std::string_view utf8, std::string& latin1, uint32_t* refused, size_t* at)
{
    // Bounds the loop to the valid prefix, which is what permits unchecked::next there. A
    // character past U+00FF in that prefix is reported before the invalid bytes behind it.
    const auto invalid = utf8::find_invalid(utf8.begin(), utf8.end());
    std::string out;
    for (auto it = utf8.begin(); it != invalid;) {
        const auto start = it;
        const uint32_t cp = utf8::unchecked::next(it);
        if (cp > 0xFF) {
            if (refused)
                *refused = cp;
            if (at)
                *at = static_cast<size_t>(start - utf8.begin());
            return false;
        }
        out += static_cast<char>(cp);
    }
    if (invalid != utf8.end()) {
        if (refused)
            *refused = 0xFFFFFFFFu;
        if (at)
            *at = static_cast<size_t>(invalid - utf8.begin());
        return false;
    }
    // Assigned only on success, so a refusal leaves the caller's string alone.
    latin1 = std::move(out);
    return true;
}

std::string utf8FromLatin1(std::string_view latin1)
{
    std::string out;
    for (char c : latin1)
        utf8::append(static_cast<unsigned char>(c), std::back_inserter(out));
    return out;
}

std::string describeCharacter(uint32_t codePoint)
{
    if (codePoint == 0xFFFFFFFFu)
        return "a byte that is no UTF-8";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
    // Controls are named by number only: they would break the line.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        return code;
    std::string shown;
    utf8::append(codePoint, std::back_inserter(shown));
    return "\"" + shown + "\" (" + code + ")";
}
