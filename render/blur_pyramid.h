// The passes of a blur pyramid: with the pyramid's program current, draws a
// horizontal then a vertical pass per mip level, for up to eight levels,
// ping-ponging between two targets whose level 0 is w x h. Pass (0, 0) reads
// `source`; every later pass reads what the previous one wrote. Sets the
// reserved `level`, `pass` and `pixelSize` uniforms; binds no parameters.
// Returns the target holding the finished levels (always `a`).
#pragma once
#include <cstdint>

#include <GL/gl.h>

class RenderTarget;

RenderTarget& drawBlurPyramid(RenderTarget& a, RenderTarget& b, GLuint source, uint32_t w, uint32_t h);
