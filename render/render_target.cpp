/*
 * Allocates the textures and framebuffer once, then redirects drawing by binding that framebuffer
 * between begin() and end(). FramebufferHandle tracks its own binding with a flag, while
 * RenderTarget keeps the caller's draw framebuffer and viewport in its members, so a target cannot
 * be nested inside itself. setLevel() moves the attachments to another mip level and records it,
 * and a later begin() sizes the viewport from that record.
 */
#include "render/render_target.h"

#include <algorithm>

namespace {

// Works on the texture bound to the active unit, so bind it first. GL's default minifying filter
// needs mipmaps, and with it a texture that has level 0 alone would be incomplete.
void setSurfaceSampling()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
}

// Halving per level truncates: 16 x 1 at level 1 is 8 x 0.
int32_t levelSize(int32_t size, int32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined, and a shift of 31 already leaves 0 for a
    // positive size.
    return level >= 31 ? 0 : size >> level;
}

}  // namespace

FramebufferHandle::FramebufferHandle()
{
    gl.glGenFramebuffers(1, &name_);
}

FramebufferHandle::~FramebufferHandle()
{
    unbind();
    gl.glDeleteFramebuffers(1, &name_);
}

void FramebufferHandle::bind()
{
    // The flag does not see binds made elsewhere. It stays true across a nested target, whose
    // end() binds this framebuffer again by name.
    if (bound_)
        return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, name_);
    bound_ = true;
}

void FramebufferHandle::unbind()
{
    if (!bound_)
        return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bound_ = false;
}

RenderTarget::RenderTarget(int32_t width, int32_t height, int32_t colorCount, bool withDepth)
    : width_(width), height_(height), colorCount_(std::clamp(colorCount, 0, kMaxColorTextures))
{
    if (colorCount_ > 0)
        glGenTextures(colorCount_, colorTextures_.data());
    for (int32_t i = 0; i < colorCount_; ++i) {
        glBindTexture(GL_TEXTURE_2D, colorTextures_[i]);
        setSurfaceSampling();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    if (withDepth) {
        glGenTextures(1, &depthTexture_);
        glBindTexture(GL_TEXTURE_2D, depthTexture_);
        setSurfaceSampling();
        // Sampling returns the stored depth instead of a comparison result.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
    }

    framebuffer_.bind();
    // Fragment output i goes to colour texture i. With no colour textures the list is empty and
    // only depth can be written.
    std::array<GLenum, kMaxColorTextures> drawBuffers{};
    for (int32_t i = 0; i < colorCount_; ++i) {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                                  colorTextures_[i], 0);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    if (depthTexture_ != 0)
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    gl.glDrawBuffers(colorCount_, drawBuffers.data());
    framebuffer_.unbind();
}

RenderTarget::~RenderTarget()
{
    if (depthTexture_ != 0)
        glDeleteTextures(1, &depthTexture_);
    if (colorCount_ > 0)
        glDeleteTextures(colorCount_, colorTextures_.data());
    // framebuffer_'s own destructor unbinds it first if bound, then deletes it.
}

void RenderTarget::begin()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, savedViewport_.data());
    glViewport(0, 0, levelSize(width_, level_), levelSize(height_, level_));
    framebuffer_.bind();
}

void RenderTarget::end()
{
    // Comes before the restore because it binds framebuffer 0; done last, it would replace the
    // caller's framebuffer.
    framebuffer_.unbind();
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer_));
}

void RenderTarget::setLevel(int32_t level)
{
    for (int32_t i = 0; i < colorCount_; ++i) {
        bindTexture(i, i);
        if (level == 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 7);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            // Writing level 3 of a 1920 x 1080 target samples level 2 alone, with a 240 x 135
            // viewport.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
        }
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D,
                                  colorTextures_[i], level);
    }
    level_ = level;
    glViewport(0, 0, levelSize(width_, level), levelSize(height_, level));
}

void RenderTarget::bindTexture(int32_t unit, int32_t index) const
{
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, colorTextures_[index]);
}
