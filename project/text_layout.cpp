#include "project/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

std::vector<GlyphSpan> layoutRow(const std::string& s, std::span<const GlyphMetricsFloat> metrics, float x,
                                 float size, float aspect)
{
    std::vector<GlyphSpan> spans;
    const float unit = size / aspect;
    float pen = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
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
        while (row[end - 1] == ' ')
            --end;
        out.push_back({static_cast<int>(i), static_cast<int>(end - i)});
        i = end;
    }
    return out;
}

std::vector<std::vector<int>> segmentPages(const std::vector<std::string>& rows)
{
    std::vector<std::vector<TextSegment>> segments;
    size_t widest = 0;
    for (const std::string& row : rows) {
        segments.push_back(textSegments(row));
        if (segments.back().size() > segments[widest].size())
            widest = segments.size() - 1;
    }
    std::vector<std::vector<int>> pages;
    for (const std::vector<TextSegment>& row : segments) {
        std::vector<int> rowPages;
        for (const TextSegment& seg : row) {
            int best = 0;
            for (size_t p = 1; p < segments[widest].size(); ++p)
                if (std::abs(segments[widest][p].column - seg.column) <
                    std::abs(segments[widest][static_cast<size_t>(best)].column - seg.column))
                    best = static_cast<int>(p);
            rowPages.push_back(best);
        }
        pages.push_back(std::move(rowPages));
    }
    return pages;
}

namespace {

std::string number(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::vector<std::string> checkPageRests(const std::vector<std::string>& rows, std::span<const PageRest> rests,
                                        std::span<const GlyphMetricsFloat> metrics, float size, float aspect,
                                        float margin)
{
    std::vector<std::string> problems;
    const std::vector<std::vector<int>> pages = segmentPages(rows);
    std::vector<std::vector<TextSegment>> rowSegments;
    for (const std::string& row : rows)
        rowSegments.push_back(textSegments(row));
    // One message per page, row and fault: the first moment it shows.
    std::set<std::string> reported;
    const auto report = [&](const std::string& key, std::string message) {
        if (reported.insert(key).second)
            problems.push_back(std::move(message));
    };
    for (const PageRest& rest : rests) {
        for (size_t r = 0; r < rows.size() && r < rest.rowX.size(); ++r) {
            const std::vector<TextSegment>& segments = rowSegments[r];
            const auto pageOf = [&](int column) {
                for (size_t s = 0; s < segments.size(); ++s)
                    if (column >= segments[s].column && column < segments[s].column + segments[s].length)
                        return pages[r][s];
                return -1;
            };
            float ownLeft = 1.0f, ownRight = -1.0f;
            std::string intruders;
            for (const GlyphSpan& g : layoutRow(rows[r], metrics, rest.rowX[r], size, aspect)) {
                const int page = pageOf(g.column);
                if (page == rest.page) {
                    ownLeft = std::min(ownLeft, g.left);
                    ownRight = std::max(ownRight, g.right);
                } else if (g.right > -1.0f && g.left < 1.0f && intruders.empty()) {
                    intruders = "page " + std::to_string(page + 1) + "'s \"" + rows[r][static_cast<size_t>(g.column)] +
                                "\" at column " + std::to_string(g.column) + " spans x " + number(g.left) + ".." +
                                number(g.right);
                }
            }
            const std::string where = "page " + std::to_string(rest.page + 1) + " at " + number(rest.seconds) +
                                      " s, row " + std::to_string(r + 1) + ": ";
            const float limit = 1.0f - margin;
            const std::string key = std::to_string(rest.page) + "/" + std::to_string(r);
            if (ownRight >= ownLeft && (ownLeft < -limit || ownRight > limit))
                report(key + "/edge", where + "its text spans x " + number(ownLeft) + ".." + number(ownRight) +
                                   ", outside " + number(-limit) + ".." + number(limit));
            if (!intruders.empty())
                report(key + "/other", where + intruders + ", inside the target");
        }
    }
    return problems;
}
