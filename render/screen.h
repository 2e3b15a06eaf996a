// The display the show is drawn on: the size of the chosen mode and the height
// of the letterboxed picture (width x 810 / 1920). Set once by the app when
// the mode is known; read by the passes that draw to framebuffer 0.
#pragma once
#include <cstdint>

struct Screen {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t letterboxHeight = 0;
};

extern Screen screen;

// The height of the picture on screen: screenWidth * 810 / 1920, truncated.
int32_t computeLetterboxHeight(int32_t screenWidth);

// Sets `screen` for a mode of width x height, with the letterbox height
// derived from the width.
void setScreenSize(int32_t width, int32_t height);

struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where the picture goes on the screen: full width, letterbox height, centred
// vertically (the offset truncates toward zero and is negative when the
// letterbox is taller than the screen, which then cuts the picture).
Viewport letterboxViewport(const Screen& s);
