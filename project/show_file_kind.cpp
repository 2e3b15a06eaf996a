/*
 * Judges a show file's kind by its first meaningful byte or its version word.
 */
#include "project/show_file_kind.h"

#include "project/project_format.h"

bool looksLikeShowText(std::string_view bytes)
{
    const std::string_view bom = "\xEF\xBB\xBF";
    for (char c : bytes.substr(bytes.rfind(bom, 0) == 0 ? bom.size() : 0)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '/';
    }
    return true;
}

bool looksLikeShowBlob(std::string_view bytes)
{
    const size_t at = project_format::kVersionOffset;
    // The three high bytes of the little-endian word must be zero: 1 is stored as 01 00 00 00.
    if (bytes.size() < at + 4 || bytes[at + 1] != 0 || bytes[at + 2] != 0 || bytes[at + 3] != 0)
        return false;
    return bytes[at] == 1 || static_cast<unsigned char>(bytes[at]) == project_format::kSizedVersion;
}
