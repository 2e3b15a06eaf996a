/*
 * Skips a leading byte-order mark and white space, then judges by the first byte that remains.
 */
#include "project/show_file_kind.h"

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
