// The show's strings are bytes the outline font draws as Latin-1 (byte c is
// code point c); the readable form holds them as UTF-8. These convert
// between the two. Nothing else: the font's own gaps (control characters,
// 255) are the reader's to refuse.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Latin-1 bytes of valid UTF-8 `utf8`. False when a character lies past
// U+00FF (or the bytes are no UTF-8): `refused` then gets that character's
// code point (0xFFFFFFFF for bytes that are no UTF-8) and `at` its byte
// offset in `utf8`.
bool latin1FromUtf8(std::string_view utf8, std::string& latin1, uint32_t* refused = nullptr, size_t* at = nullptr);

// Latin-1 bytes as UTF-8.
std::string utf8FromLatin1(std::string_view latin1);

// How a message shows one character: "\"é\" (U+00E9)".
std::string describeCharacter(uint32_t codePoint);
