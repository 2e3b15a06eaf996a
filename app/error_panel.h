// The panel that shows a live reload's problem whole over the picture: the
// message wrapped at spaces (a word wider than the panel is cut where it
// must be) over as many lines as it needs, white on a dark translucent
// panel at the bottom of the picture, the text made smaller only when the
// lines would not fit on the screen. Drawn after the root pass on
// framebuffer 0 with the outline font; every piece of OpenGL state it
// touches is put back.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/outline_font.h"
#include "render/screen.h"

// The lines of `text` (split at its own new lines first) no wider than
// `width` glyph units with these metrics.
std::vector<std::string> wrapText(const std::string& text, std::span<const GlyphMetricsFloat> metrics, float width);

// The panel's text size in pixels and its lines for a screen.
struct ErrorPanelLayout {
    float linePixels = 0.0f;
    std::vector<std::string> lines;
};

// The layout of `text` on a screen of that size with these metrics.
ErrorPanelLayout layOutErrorPanel(const std::string& text, std::span<const GlyphMetricsFloat> metrics,
                                  int32_t screenWidth, int32_t screenHeight);

// The panel with its text, laid out once for a screen size (a message may
// be long) and drawn every frame.
class ErrorPanel {
public:
    void setText(std::string text);
    const std::string& text() const { return text_; }
    // The layout for this screen, made again only for another text or size.
    const ErrorPanelLayout& layout(const Screen& s, std::span<const GlyphMetricsFloat> metrics);
    // How many layouts were made.
    int layoutsMade() const { return layoutsMade_; }
    // Draws the panel; nothing for "" or without the process-wide font.
    void draw(const Screen& s);

private:
    std::string text_;
    ErrorPanelLayout layout_;
    int32_t laidOutWidth_ = -1;
    int32_t laidOutHeight_ = -1;
    int layoutsMade_ = 0;
};
