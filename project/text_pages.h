// A text row given as pages: each page's words at its place, the pen
// position (in glyph units from the row's start) where its first character
// is drawn. The row's string is the pages with spaces between them, as many
// as bring the pen nearest each page's place with the font's own advances;
// where that is not the place exactly, the place itself goes with the row
// (project/page_places.h), so a page's length never moves another page.
// And back: a row's string split into its pages, which runs of three or
// more spaces part, at the places its spaces give them.
// Pure arithmetic on cell increments: no font is loaded here.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/outline_font.h"

struct TextPage {
    float at = 0.0f;
    std::string text;  // the font's bytes (Latin-1)
};

// Pages need at least this many spaces between them, so that the string
// splits into the same pages again.
inline constexpr int kPageGap = 3;

// The row's string, and in `spaced` (when given) where its spaces put each
// page. False with a message from "page N: " on: a page with no words, with
// a space at either end or three in a row, with a new line, or one that
// starts before the previous page has ended plus the gap.
bool layOutPages(const std::vector<TextPage>& pages, std::span<const GlyphMetricsFloat> metrics, std::string& row,
                 std::string* error, std::vector<float>* spaced = nullptr);

// The pages of `row` at the places its spaces give them, or nothing when the
// row is not one line of two pages or more that lays out to itself.
std::optional<std::vector<TextPage>> pagesOfRow(const std::string& row, std::span<const GlyphMetricsFloat> metrics);
