// What the on-screen text (the time line, the error panel) changes while it
// draws with the fixed-function pipeline on framebuffer 0: the draw
// framebuffer, the program, the current colour, every attribute and both
// matrices (each reset to identity), all saved here and put back at the end
// of the scope. The current colour by hand too: on Mesa llvmpipe the
// attribute stack did not bring it back. Main thread, context current.
#pragma once
#include "platform/gl_entry.h"

class OverlayGlState {
public:
    OverlayGlState();
    ~OverlayGlState();
    OverlayGlState(const OverlayGlState&) = delete;
    OverlayGlState& operator=(const OverlayGlState&) = delete;

private:
    GLint framebuffer_ = 0, program_ = 0;
    GLfloat colour_[4] = {};
};
