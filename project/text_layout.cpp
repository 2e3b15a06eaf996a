/*
 * Walks a pen along a row in glyph units and scales to target coordinates only when a visible
 * glyph is recorded. The row is also split at runs of three or more spaces, and when places are
 * given, those segments decide at which columns the pen jumps.
 */
#include "project/text_layout.h"

#include <algorithm>
#include <cmath>

std::vector<GlyphSpan> layoutRow(const std::string& s, std::span<const GlyphMetricsFloat> metrics, float x,
                                 float size, float aspect, std::span<const float> places)
{
    std::vector<GlyphSpan> spans;
    const float unit = size / aspect;
    const std::vector<TextSegment> pages = places.empty() ? std::vector<TextSegment>{} : textSegments(s);
    size_t page = 0;
    float pen = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // The pen is set, not advanced, so one page's length can't move the next; pages beyond the
        // given places follow on by their advances.
        if (page < pages.size() && page < places.size() && static_cast<int>(i) == pages[page].column)
            pen = places[page++];
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {  // a new line starts again at x
            pen = 0.0f;
            continue;
        }
        if (c >= metrics.size())
            continue;
        const GlyphMetricsFloat& m = metrics[c];
        if (m.gmfBlackBoxX > 0.0f) {
            const float left = x + (pen + m.gmfptGlyphOrigin.x) * unit;
            spans.push_back({static_cast<int>(i), left, left + m.gmfBlackBoxX * unit});
        }
        pen += m.gmfCellIncX;
    }
    return spans;
}

std::vector<TextSegment> textSegments(const std::string& row)
{
    std::vector<TextSegment> out;
    size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && row[i] == ' ')
            ++i;
        if (i == row.size())
            break;
        size_t end = i;
        while (end < row.size() && row.compare(end, 3, "   ") != 0)
            ++end;
        // Needed only at the row's end: in "ab  " two spaces never match three, so end reaches 4
        // and is cut back to 2.
        while (row[end - 1] == ' ')
            --end;
        out.push_back({static_cast<int>(i), static_cast<int>(end - i)});
        i = end;
    }
    return out;
}
