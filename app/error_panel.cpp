/*
 * Wraps a message to the screen's width, picks a text size for it and draws it as a dark strip
 * with white lines. Glyph advances are in units of the line height, so the wrap width depends on
 * the text size, and layOutErrorPanel wraps afresh at each size it tries. ErrorPanel keeps the
 * last layout; setText and a change of screen size make it stale, and draw gets it through layout.
 */
#include "app/error_panel.h"

#include <algorithm>

#include "app/overlay_gl_state.h"

namespace {

// Text size in pixels: readable at any screen size.
constexpr float kLinePixels = 18.0f;
constexpr float kMinLinePixels = 8.0f;
constexpr float kLinePitch = 1.3f;
constexpr float kMargin = 8.0f;

}  // namespace

// Empty text gives one empty line, and a new line at the very end gives an empty last line.
// `metrics` is indexed by byte value, so it must reach the highest byte in the text.
std::vector<std::string> wrapText(const std::string& text, std::span<const GlyphMetricsFloat> metrics, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string rest = text.substr(start, end - start);
        do {
            // As many characters as fit, then back to the last space.
            size_t fit = 0;
            float w = 0.0f;
            while (fit < rest.size() && w + metrics[static_cast<unsigned char>(rest[fit])].gmfCellIncX <= width)
                w += metrics[static_cast<unsigned char>(rest[fit++])].gmfCellIncX;
            if (fit == rest.size()) {
                lines.push_back(rest);
                break;
            }
            // The search starts at `fit` itself, so a word that ends exactly at the edge stays
            // whole: "ab cd" with room for two characters has fit 2, finds the space at 2 and
            // gives "ab", then "cd". A space at 0 is passed over, and at least one character is
            // cut, since otherwise the loop would not advance.
            const size_t space = rest.rfind(' ', fit);
            const size_t cut = space != std::string::npos && space > 0 ? space : std::max<size_t>(fit, 1);
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
        } while (!rest.empty());
        start = end + 1;
    }
    return lines;
}

ErrorPanelLayout layOutErrorPanel(const std::string& text, std::span<const GlyphMetricsFloat> metrics,
                                  int32_t screenWidth, int32_t screenHeight)
{
    ErrorPanelLayout layout;
    layout.linePixels = kLinePixels;
    // Smaller text only when the whole message would not fit the screen.
    for (;;) {
        layout.lines = wrapText(text, metrics, (float(screenWidth) - 2 * kMargin) / layout.linePixels);
        if (layout.linePixels <= kMinLinePixels ||
            float(layout.lines.size()) * layout.linePixels * kLinePitch + 2 * kMargin <= float(screenHeight))
            return layout;
        // The sizes tried are 18, 14.4, 11.52, 9.216 and 8. Clamping to the minimum lets the test
        // above end the loop, whether or not the text fits by then.
        layout.linePixels = std::max(kMinLinePixels, layout.linePixels * 0.8f);
    }
}

void ErrorPanel::setText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    // No screen has this size, so the next layout() wraps the new text.
    laidOutWidth_ = laidOutHeight_ = -1;
}

const ErrorPanelLayout& ErrorPanel::layout(const Screen& s, std::span<const GlyphMetricsFloat> metrics)
{
    // Only the size is compared: the metrics are expected to be the same from call to call.
    if (s.screenWidth != laidOutWidth_ || s.screenHeight != laidOutHeight_) {
        layout_ = layOutErrorPanel(text_, metrics, s.screenWidth, s.screenHeight);
        laidOutWidth_ = s.screenWidth;
        laidOutHeight_ = s.screenHeight;
        ++layoutsMade_;
    }
    return layout_;
}

void ErrorPanel::draw(const Screen& s)
{
    const OutlineFont* font = outlineFont();
    if (text_.empty() || !font)
        return;
    const ErrorPanelLayout& l = layout(s, font->glyphMetrics);
    const float size = l.linePixels;
    const Viewport picture = letterboxViewport(s);
    const float panelHeight = std::min(float(s.screenHeight), float(l.lines.size()) * size * kLinePitch + 2 * kMargin);
    // The panel's foot on the picture's, or the screen's when it is taller.
    const float bottom = std::max(0.0f, std::min(float(picture.y), float(s.screenHeight) - panelHeight));

    const OverlayGlState state;
    glMatrixMode(GL_PROJECTION);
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
    float y = bottom + panelHeight - kMargin - size;
    // Lines past the screen's foot (a message too long even for the
    // smallest text) are not drawn.
    for (size_t i = 0; i < l.lines.size() && y + size > 0.0f; ++i) {
        glPushMatrix();
        // The quarter of a line below the baseline leaves room for descenders.
        glTranslatef(kMargin, y + size * 0.25f, 0.0f);
        glScalef(size, size, 1.0f);
        font->draw(l.lines[i].c_str(), false);
        glPopMatrix();
        y -= size * kLinePitch;
    }
}
