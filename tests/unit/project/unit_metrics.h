// Glyph metrics for layout tests: every printable ASCII character advances
// one unit and has a black box from 0.1 to 0.9 of it; the space advances one
// unit and has none. At size 0.2 on a 2:1 target one unit is 0.1 in x.
#pragma once
#include <vector>

#include "platform/outline_font.h"

inline std::vector<GlyphMetricsFloat> unitMetrics()
{
    std::vector<GlyphMetricsFloat> m(kFontListCount);
    for (int c = 0x21; c < 0x7f; ++c)
        m[static_cast<size_t>(c)] = {0.8f, 1.0f, {0.1f, 1.0f}, 1.0f, 0.0f};
    m[' '].gmfCellIncX = 1.0f;
    return m;
}
