// Offscreen drawing surfaces: one framebuffer object with 1 to 16 RGBA32F
// colour textures and an optional 32-bit float depth texture, all of one size.
// Drawing goes between begin() and end(), which save and restore the caller's
// draw framebuffer and viewport, so brackets on different targets nest.
// setLevel() draws into one mip level at a time (the blur pyramid).
// Owns its GL objects; destruction deletes them. Main thread, context current.
// Does not validate sizes or counts (the operators do) nor check completeness.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gl_entry.h"

// One framebuffer object and whether this handle has bound it.
class FramebufferHandle {
public:
    FramebufferHandle();
    ~FramebufferHandle();
    FramebufferHandle(const FramebufferHandle&) = delete;
    FramebufferHandle& operator=(const FramebufferHandle&) = delete;

    // Binds to GL_FRAMEBUFFER unless this handle already did.
    void bind();
    // Binds framebuffer 0 if this handle had bound its own.
    void unbind();

    bool bound() const { return bound_; }
    GLuint name() const { return name_; }

private:
    bool bound_ = false;
    GLuint name_ = 0;
};

class RenderTarget {
public:
    static constexpr int32_t kMaxColorTextures = 16;

    // colorCount is clamped to 0..16.
    RenderTarget(int32_t width, int32_t height, int32_t colorCount, bool withDepth);
    // Deletes the depth texture, the colour textures, unbinds the framebuffer
    // if this target has it bound, then deletes the framebuffer.
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Saves the caller's draw framebuffer and viewport, sets the viewport of
    // the current level and binds the target.
    void begin();
    // Unbinds, restores the saved viewport, then the saved framebuffer.
    void end();
    // Attaches mip level `level` of every colour texture and sets the viewport
    // to its size. The sampling range of each texture becomes level-1 alone
    // (levels 0..7 for level 0), so the written level is never sampled.
    // Only between begin() and end(). Leaves unit colorCount-1 active.
    void setLevel(int32_t level);

    // Makes `unit` active and binds colour texture `index` to GL_TEXTURE_2D.
    void bindTexture(int32_t unit, int32_t index) const;
    void bindFirstTexture() const { bindTexture(0, 0); }

    GLuint colorTexture(int32_t index) const { return colorTextures_[index]; }
    GLuint depthTexture() const { return depthTexture_; }
    int32_t colorCount() const { return colorCount_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t level() const { return level_; }
    bool hasDepth() const { return depthTexture_ != 0; }
    GLuint framebufferName() const { return framebuffer_.name(); }

private:
    GLint savedFramebuffer_ = 0;
    FramebufferHandle framebuffer_;
    GLuint depthTexture_ = 0;
    std::array<GLuint, kMaxColorTextures> colorTextures_{};
    std::array<GLint, 4> savedViewport_{};
    int32_t level_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t colorCount_ = 0;
};
