#include "render/screen.h"

Screen screen;

void setScreenSize(int32_t width, int32_t height)
{
    screen.screenWidth = width;
    screen.screenHeight = height;
    screen.letterboxHeight = static_cast<int32_t>(static_cast<int64_t>(width) * 810 / 1920);
}

Viewport letterboxViewport(const Screen& s)
{
    return {0, (s.screenHeight - s.letterboxHeight) / 2, s.screenWidth, s.letterboxHeight};
}
