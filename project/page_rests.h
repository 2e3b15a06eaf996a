// The page check of every show, as the build makes it of the invitation: a
// show's animation run on a fixed clock (its animation nodes only; nothing
// is drawn), and wherever a row of text stands still, the pages of that row
// in view must rest inside the text target, with a margin, one page at a
// time. Pages are the row's runs of words that three or more spaces part
// (project/text_pages.h lays them out so). Glyphs are measured with the
// show font's metrics (project/font_metrics.h).
// Main thread: it swaps the operator registry for its own while it runs.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/outline_font.h"

// Seconds of show time looked at (from 0, four samples a second), at most;
// less for a show that ends sooner.
inline constexpr double kPageCheckSeconds = 600.0;
// How far inside the target's edges a resting page must stay, in its
// normalised device coordinates (the target spans -1..1).
inline constexpr float kPageMargin = 0.03f;

// "" when every page rests inside, or when the blob does not load (the
// loader says why elsewhere); otherwise one line naming the node, the page
// and the time: "node 10 (TextNode) page 3 at 72.00 s: ...".
std::string pageRestProblem(std::span<const uint8_t> blob);
std::string pageRestProblem(std::span<const uint8_t> blob, std::span<const GlyphMetricsFloat> metrics);
