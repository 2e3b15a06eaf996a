// A show's title (the .vxshow's "title"): what a packed program's window,
// its mode dialog and its --version name instead of "Vantorix", and the
// browser page's title. It travels in the ProjectBlob as a section right
// after the streams, before any sync section: the 8 bytes "VXTITLE1"
// (kTitleSectionMagic), a u32 byte count, then the title's UTF-8 bytes. A
// show without a title has no section, so its blob is what it was before
// titles existed (the invitation's is).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Long enough for any show's name, short enough for a window's title bar.
inline constexpr size_t kMaxTitleBytes = 200;

// "" when `title` may be a show's title (1 to kMaxTitleBytes bytes of UTF-8,
// no control characters), else why not.
std::string titleProblem(std::string_view title);

// Appends the section for `title` (which has no problem).
void appendTitleSection(std::string_view title, std::vector<uint8_t>& blob);

// The bytes the title section at `at` takes (0 when none begins there). A
// section that begins there but runs past the blob or holds no good title
// gives false and a one-line message.
bool titleSectionSize(std::span<const uint8_t> blob, size_t at, size_t* size, std::string* error);

// The title of a blob that loads, "" when it has none.
std::string projectTitle(std::span<const uint8_t> blob);
