// Where a text row's glyphs land in its target, from the outline font's
// metrics, and the row's segments (its pages). Pure arithmetic on metrics:
// no OpenGL, no FreeType. Used by the page check (project/page_rests.h) and
// the pages of the readable form (project/text_pages.h).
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
// character advancing by its cell increment; with `places` (one a page of
// textSegments(s), project/page_places.h) each page's first character at its
// place. Characters with an empty black box (spaces) give no span.
std::vector<GlyphSpan> layoutRow(const std::string& s, std::span<const GlyphMetricsFloat> metrics, float x,
                                 float size, float aspect, std::span<const float> places = {});

// A row's text segments: runs of characters separated by three or more
// spaces (a segment may hold single or double spaces).
struct TextSegment {
    int column = 0;
    int length = 0;
};
std::vector<TextSegment> textSegments(const std::string& row);
