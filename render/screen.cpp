/*
 * Keeps the global screen size and derives the centred picture area.
 */
#include "render/screen.h"

Screen screen;

int32_t computeLetterboxHeight(int32_t screenWidth)
{
    // Widened to 64 bits so the product cannot overflow.
    return static_cast<int32_t>(static_cast<int64_t>(screenWidth) * 810 / 1920);
}

void setScreenSize(int32_t width, int32_t height)
{
    screen.screenWidth = width;
    screen.screenHeight = height;
    screen.letterboxHeight = computeLetterboxHeight(width);
}

Viewport letterboxViewport(const Screen& s)
{
    // 1920 x 1080 gives y = 135.
    return {0, (s.screenHeight - s.letterboxHeight) / 2, s.screenWidth, s.letterboxHeight};
}
