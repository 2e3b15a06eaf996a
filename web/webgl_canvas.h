// The page's canvas with a WebGL2 context made current and the entry table
// loaded (platform/webgl). One per page.
#pragma once
#include <string>

// Sizes the canvas to width x height device pixels, creates the context
// (no alpha, depth, stencil or antialiasing: the show draws into targets of
// its own) and loads the table. `keepPicture` keeps the drawing buffer after
// presenting, so that it can be read back later. One line in `error` on failure.
bool openWebGlCanvas(int width, int height, bool keepPicture, std::string* error);

// Resizes the canvas's drawing buffer.
void resizeWebGlCanvas(int width, int height);

// "none", or the GL error codes pending, e.g. "0x502 0x500"; clears them.
std::string drainGlErrors();
