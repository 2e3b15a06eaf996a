/*
 * Wraps a message to the screen width and draws it as white lines on a translucent panel. Wrapping
 * and text size depend on each other, so the text is wrapped again at each smaller size until it
 * fits or the minimum is reached. The final size and line count then fix the panel's height and
 * position, and drawing runs in pixel coordinates from the top line down.
 */
#include "app/error_panel.h"

#include <algorithm>

#include "app/overlay_gl_state.h"

namespace {

// Text size in pixels: readable at any screen size.
constexpr float kLinePixels = 18.0f;
constexpr float kMinLinePixels = 8.0f;
constexpr float kLinePitch = 1.3f;

}  // namespace

std::vector<std::string> wrapText(const std::string& text, std::span<const GlyphMetricsFloat> metrics, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The "<=" lets an empty text give one empty line, and a text ending in a new line gives an
    // empty last line. When no new line is left, end is the text's size and the next start passes
    // it.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string rest = text.substr(start, end - start);
        do {
            // As many characters as fit, then back to the last space.
            size_t fit = 0;
            float w = 0.0f;
            // The cast keeps bytes above 127 from becoming negative indexes; the metrics must
            // cover each byte value in the text.
            while (fit < rest.size() && w + metrics[static_cast<unsigned char>(rest[fit])].gmfCellIncX <= width)
                w += metrics[static_cast<unsigned char>(rest[fit++])].gmfCellIncX;
            if (fit == rest.size()) {
                lines.push_back(rest);
                break;
            }
            // The search includes the character that did not fit, since a space there is dropped
            // anyway: "ab cd" with room for two gives "ab" and "cd". A space at position 0 is
            // ignored because it would give an empty line. Taking at least one character
            // guarantees progress when the width is less than a single glyph.
            const size_t space = rest.rfind(' ', fit);
            const size_t cut = space != std::string::npos && space > 0 ? space : std::max<size_t>(fit, 1);
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
        } while (!rest.empty());
        start = end + 1;
    }
    return lines;
}

void drawErrorPanel(const Screen& s, const std::string& text)
{
    const OutlineFont* font = outlineFont();
    if (text.empty() || !font)
        return;
    const Viewport picture = letterboxViewport(s);
    const float margin = 8.0f;
    float size = kLinePixels;
    std::vector<std::string> lines;
    // Smaller text only when the whole message would not fit the screen.
    for (;;) {
        // Glyph advances are in units of the text size, so the pixel width is divided by it: 1920
        // pixels at size 18 leave (1920 - 16) / 18, about 105.8 units.
        lines = wrapText(text, font->glyphMetrics, (float(s.screenWidth) - 2 * margin) / size);
        if (size <= kMinLinePixels || float(lines.size()) * size * kLinePitch + 2 * margin <= float(s.screenHeight))
            break;
        // The sizes tried are 18, 14.4, 11.52, 9.216 and then 8, where the clamp ends the search.
        size = std::max(kMinLinePixels, size * 0.8f);
    }
    // At the smallest size the lines can still be too tall; the panel then fills the screen and
    // the surplus runs off the bottom, keeping the message's start visible.
    const float panelHeight = std::min(float(s.screenHeight), float(lines.size()) * size * kLinePitch + 2 * margin);
    // The panel's foot on the picture's, or the screen's when it is taller.
    const float bottom = std::max(0.0f, std::min(float(picture.y), float(s.screenHeight) - panelHeight));

    // Must come before the first state change and live until the end of the function, as it stands
    // for the state to put back.
    const OverlayGlState state;
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix instead of replacing it, so pixel coordinates need an
    // identity projection at this point.
    glOrtho(0.0, s.screenWidth, 0.0, s.screenHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, s.screenWidth, s.screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.1f, 0.0f, 0.0f, 0.85f);
    glRectf(0.0f, bottom, float(s.screenWidth), bottom + panelHeight);
    glDisable(GL_BLEND);

    glColor3f(1.0f, 1.0f, 1.0f);
    float y = bottom + panelHeight - margin - size;
    for (const std::string& line : lines) {
        glPushMatrix();
        // A quarter of the text size lifts the baseline, leaving room for descenders.
        glTranslatef(margin, y + size * 0.25f, 0.0f);
        glScalef(size, size, 1.0f);
        font->draw(line.c_str(), false);
        glPopMatrix();
        y -= size * kLinePitch;
    }
}
