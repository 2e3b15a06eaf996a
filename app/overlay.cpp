/*
 * Times the frames, writes the time line into the bar at the bottom edge, and lays one panel over
 * the picture, a problem before a notice. Overlay::draw keeps a fixed order: time line or clearing
 * first, then the notice's expiry, then the panel. What is set between frames (shown_,
 * clearFrames_, the two texts) takes effect in the next draw.
 */
#include "app/overlay.h"

#include <algorithm>

#include "app/error_panel.h"
#include "app/overlay_gl_state.h"
#include "platform/gl_entry.h"
#include "platform/outline_font.h"

namespace {

bool isLetterboxBar(const Screen& s)
{
    return letterboxViewport(s).y >= kMinBarPixels;
}

}  // namespace

Viewport overlayBar(const Screen& s)
{
    const int bar = letterboxViewport(s).y;
    const int height = bar >= kMinBarPixels ? bar : std::min(kMinBarPixels, int(s.screenHeight));
    return {0, 0, s.screenWidth, height};
}

void Overlay::draw(const Screen& s, double showSeconds, bool paused, double nowSeconds, int avOffsetMs,
                   const std::string& sync)
{
    // The first call has no earlier frame to measure from, so it only stores the time. Example: a
    // mean of 16 ms and a frame of 36 ms give 16 + 20 * 0.1 = 18 ms.
    if (lastFrameSeconds_ >= 0.0) {
        const double ms = (nowSeconds - lastFrameSeconds_) * 1000.0;
        // A short running mean keeps the figures readable.
        frameMs_ = frameMs_ > 0.0 ? frameMs_ + (ms - frameMs_) * 0.1 : ms;
    }
    lastFrameSeconds_ = nowSeconds;
    if (shown_) {
        drawOverlayText(
            s, formatOverlayText(showSeconds, paused, frameMs_ > 0 ? 1000.0 / frameMs_ : 0.0, frameMs_, avOffsetMs,
                                 sync));
    } else if (clearFrames_ > 0) {
        --clearFrames_;
        if (isLetterboxBar(s))
            drawOverlayText(s, "");
    }
    // The notice's time runs from here even while a problem hides it.
    if (!notice_.text().empty() && noticeUntil_ < 0.0)
        noticeUntil_ = nowSeconds + noticeSeconds_;
    if (!notice_.text().empty() && nowSeconds >= noticeUntil_) {
        notice_.setText("");
        clearFrames_ = 2;
    }
    if (problem_.text().empty())
        notice_.draw(s);
    else
        problem_.draw(s);
}

void drawOverlayText(const Screen& s, const std::string& text)
{
    const OverlayGlState state;
    const Viewport bar = overlayBar(s);
    glViewport(bar.x, bar.y, bar.width, bar.height);
    glScissor(bar.x, bar.y, bar.width, bar.height);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear is limited by the scissor box, so only the bar goes black; a strip over the picture
    // is left uncleared.
    if (isLetterboxBar(s)) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!text.empty()) {
        // Pixel units across the bar; glyphs about 60 % of its height.
        glMatrixMode(GL_PROJECTION);
        glOrtho(0.0, bar.width, 0.0, bar.height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        const float size = float(bar.height) * 0.6f;
        glTranslatef(size * 0.5f, float(bar.height) * 0.25f, 0.0f);
        glScalef(size, size, 1.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        DrawOutlineText(text.c_str(), false);
    }
}
