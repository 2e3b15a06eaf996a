// The panel that shows a live reload's problem whole over the picture: the
// message wrapped at spaces (a word wider than the panel is cut where it
// must be) over as many lines as it needs, white on a dark translucent
// panel at the bottom of the picture, the text made smaller only when the
// lines would not fit on the screen. Drawn after the root pass on
// framebuffer 0 with the outline font; every piece of OpenGL state it
// touches is put back.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/outline_font.h"
#include "render/screen.h"

// The lines of `text` (split at its own new lines first) no wider than
// `width` glyph units with these metrics.
std::vector<std::string> wrapText(const std::string& text, std::span<const GlyphMetricsFloat> metrics, float width);

// Draws the panel; nothing for "" or without the process-wide font.
void drawErrorPanel(const Screen& s, const std::string& text);
