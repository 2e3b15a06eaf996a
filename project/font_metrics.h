// The show font's metrics as the build read them from the face the player
// draws with (tools/glyph_metrics_gen.cpp): the readable form lays text
// pages out with them and the page check measures with them, so a show file
// compiles to the same bytes on every machine and in every mode, with no
// font loaded. Characters 0..255, in glyph units (see platform/outline_font.h).
#pragma once
#include <span>

#include "platform/outline_font.h"

std::span<const GlyphMetricsFloat> showFontMetrics();

// Whether the font draws byte c as a glyph of its own: printable Latin-1
// the face has (not the controls, not 255, whose list stays empty).
bool showFontDraws(unsigned char c);
