// The back buffer (framebuffer 0) of the current context read back as
// RGBA bytes, rows from the bottom up, no padding.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gl_entry.h"

inline std::vector<uint8_t> backBufferPixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
