// Where a text row's glyphs land in its target, from the outline font's
// metrics, and the page rule of the show's scrolling rows: at a page's rest
// its glyphs lie inside the target with a margin and no other page's glyph
// is inside at all. Pure arithmetic on metrics: no OpenGL, no FreeType (the
// caller loads the metrics, as the player does). Used by the build's check
// of the invitation's wording.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/outline_font.h"

// One visible glyph of a row: its character column and its black box as an
// x range in normalised device coordinates of the target.
struct GlyphSpan {
    int column = 0;
    float left = 0.0f;
    float right = 0.0f;
};

// The glyphs of `s` drawn as the TextNode draws it, uncentred: pen at x, one
// glyph unit = size / aspect in x (aspect = target width / height), each
// character advancing by its cell increment. Characters with an empty black
// box (spaces) give no span.
std::vector<GlyphSpan> layoutRow(const std::string& s, std::span<const GlyphMetricsFloat> metrics, float x,
                                 float size, float aspect);

// A row's text segments: runs of characters separated by three or more
// spaces (a segment may hold single or double spaces).
struct TextSegment {
    int column = 0;
    int length = 0;
};
std::vector<TextSegment> textSegments(const std::string& row);

// The page of each segment of each row: pages are the segments of the row
// with the most of them, in order; every other segment belongs to the page
// whose segment in that row starts at the nearest column.
std::vector<std::vector<int>> segmentPages(const std::vector<std::string>& rows);

// One page at one moment of its rest: the rows' pen positions then.
struct PageRest {
    int page = 0;
    float seconds = 0.0f;        // for messages
    std::vector<float> rowX;     // one per row
};

// Checks the page rule at each rest; returns one message per page, row and
// fault, at the first moment it shows (empty: the layout holds). `margin` is how far inside
// [-1, 1] the resting page's glyphs must stay.
std::vector<std::string> checkPageRests(const std::vector<std::string>& rows, std::span<const PageRest> rests,
                                        std::span<const GlyphMetricsFloat> metrics, float size, float aspect,
                                        float margin);
