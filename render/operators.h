// The six drawing operators of the graph and their registration:
//   TargetNode      owns a RenderTarget, publishes its framebuffer and size
//   ClearNode       clears a framebuffer (and optionally its depth)
//   PassNode        one fullscreen draw into a framebuffer; 0 is the
//                   letterboxed screen
//   TargetPassNode  one fullscreen draw into a target of its own, publishes
//                   its colour textures
//   PyramidNode     a two-pass blur over eight mip levels, ping-ponging
//                   between two targets of its own
//   AttachmentNode  the texture attached to a framebuffer's colour attachment
// Each restores the draw framebuffer and viewport it found and leaves program
// 0 current. No SDL here; the screen size comes from render/screen.h.
#pragma once
#include <memory>

#include "graph/node.h"
#include "render/render_target.h"

// Registers the six kinds above in the graph's operator registry.
void registerDrawingOperators();

class TargetNode : public Node {
public:
    void run() override;
    const RenderTarget* target() const { return target_.get(); }

private:
    std::unique_ptr<RenderTarget> target_;
};

class ClearNode : public Node {
public:
    void run() override;
};

// A colour texture that holds a copy of another one's level 0, for a pass
// that samples the texture it draws into.
class TextureCopy {
public:
    TextureCopy() = default;
    ~TextureCopy();
    TextureCopy(const TextureCopy&) = delete;
    TextureCopy& operator=(const TextureCopy&) = delete;

    // Copies level 0 of `source`; returns the copy's name, or 0 when the
    // source has no colour level 0 to copy.
    GLuint copyFrom(GLuint source);

private:
    GLuint name_ = 0;
    GLint width_ = 0;
    GLint height_ = 0;
    GLint format_ = 0;
};

class PassNode : public ProgramNode {
public:
    void run() override;

private:
    // The texture input (if any) that is attached to the bound framebuffer.
    GLuint sampledAttachment();
    TextureCopy feedbackCopy_;
};

class TargetPassNode : public ProgramNode {
public:
    void run() override;
    int firstParameterIndex() const override { return 3; }
    virtual int widthInputIndex() const { return 1; }
    virtual int heightInputIndex() const { return 2; }
    const RenderTarget* target() const { return target_.get(); }

private:
    std::unique_ptr<RenderTarget> target_;
};

class PyramidNode : public ProgramNode {
public:
    void run() override;
    int firstParameterIndex() const override { return 3; }
    virtual int widthInputIndex() const { return 1; }
    virtual int heightInputIndex() const { return 2; }
    const RenderTarget* firstTarget() const { return firstTarget_.get(); }
    const RenderTarget* secondTarget() const { return secondTarget_.get(); }

private:
    std::unique_ptr<RenderTarget> firstTarget_;
    std::unique_ptr<RenderTarget> secondTarget_;
};

class AttachmentNode : public Node {
public:
    void run() override;
};
