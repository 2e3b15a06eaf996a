/*
 * The graph nodes that draw with OpenGL: they make targets, clear them, run programs into them and
 * look up their textures. Nodes pass each other plain integers, namely framebuffer and texture
 * names and sizes, where a framebuffer of -1 means there is nothing to draw into. Nodes that draw
 * into a given framebuffer take its name, width and height from inputs -3, -2 and -1 and put the
 * caller's framebuffer and viewport back. The others own their targets, keep them between runs and
 * publish the texture names as outputs.
 */
#include "render/operators.h"

#include <algorithm>
#include <array>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "render/blur_pyramid.h"
#include "render/fullscreen.h"
#include "render/parameter_binding.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/screen.h"

namespace {

// The caller's draw framebuffer and viewport, put back on destruction.
class SavedDrawState {
public:
    SavedDrawState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_.data());
    }
    ~SavedDrawState()
    {
        // Runs at the end of the scope, early returns included. Binding GL_FRAMEBUFFER sets the
        // read binding as well, so both then name the caller's draw framebuffer.
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    }
    // A copy would put the state back a second time, at the end of its own life.
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

private:
    GLint framebuffer_ = 0;
    std::array<GLint, 4> viewport_{};
};

int32_t storedInt(const Node& node, int i)
{
    // Takes the word held in the input itself, without going through resolveInput.
    return wordToInt(node.inputs[i].value);
}

// frameIndex and pixelSize, for programs that use them.
void setReservedUniforms(const ProgramNode& node, int program, int32_t width, int32_t height)
{
    const NodeGraph& graph = *node.graph;
    // Both uniforms go to the current program, so the node's program has to be current before this
    // is called.
    if (programHasUniform(graph, program, kFrameIndexLocation))
        gl.glUniform1i(kFrameIndexLocation, graph.frameCounter);
    if (programHasUniform(graph, program, kPixelSizeLocation))
        gl.glUniform2f(kPixelSizeLocation, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
}

// Levels 1 and up of an RGBA32F texture, down to 1 x 1, without content:
// every level the pyramid samples it has drawn first in the same frame. (A
// glGenerateMipmap of the empty level 0 would be the same chain, filtered on
// the CPU by software drivers: close to half a second per target at
// 1920 x 810 on llvmpipe.) Leaves the texture bound.
void allocateMipLevels(GLuint texture, int32_t width, int32_t height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // Runs until both sides are 1, with the shorter one held at 1 meanwhile: 1920 x 810 gets
    // levels 1 (960 x 405) to 10 (1 x 1).
    for (int32_t level = 1; width > 1 || height > 1; ++level) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
}

GLint maxColorAttachments()
{
    GLint n = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &n);
    return n;
}

}  // namespace

void registerDrawingOperators()
{
    // Ties each node kind to the class that runs it; a new drawing node needs its line here.
    registerNodeFactory(NodeKind::Target, makeNode<TargetNode>);
    registerNodeFactory(NodeKind::Clear, makeNode<ClearNode>);
    registerNodeFactory(NodeKind::Pass, makeNode<PassNode>);
    registerNodeFactory(NodeKind::TargetPass, makeNode<TargetPassNode>);
    registerNodeFactory(NodeKind::Pyramid, makeNode<PyramidNode>);
    registerNodeFactory(NodeKind::Attachment, makeNode<AttachmentNode>);
}

void TargetNode::run()
{
    const int32_t width = inputInt(0);
    const int32_t height = inputInt(1);
    const int32_t count = inputInt(2);
    const bool depth = inputInt(3) > 0;
    if (width < 1 || height < 1 || count < 1 || count > RenderTarget::kMaxColorTextures) {
        // Nodes further on take -1 as no framebuffer and skip their work. The size outputs and any
        // target already made stay as they are.
        setOutputInt(0, -1);
        return;
    }
    // A target is remade only when its shape changes, so its framebuffer and texture names hold
    // from run to run otherwise. The old one is freed before the new one is made, so the two never
    // take up memory together.
    if (target_ && (target_->colorCount() != count || target_->width() != width ||
                    target_->height() != height || target_->hasDepth() != depth))
        target_.reset();
    if (!target_)
        target_ = std::make_unique<RenderTarget>(width, height, count, depth);
    setOutputInt(0, static_cast<int32_t>(target_->framebufferName()));
    setOutputInt(1, target_->width());
    setOutputInt(2, target_->height());
}

void ClearNode::run()
{
    const int32_t fb = inputInt(-3);
    if (!hasFramebufferSource() || fb == -1)
        return;
    const int32_t w = inputInt(-2);
    const int32_t h = inputInt(-1);
    {
        SavedDrawState saved;
        glViewport(0, 0, w, h);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fb));
        glClearColor(inputFloat(0), inputFloat(1), inputFloat(2), 1.0f);
        if (inputInt(3) > 0) {
            // glClear obeys the depth mask, so with the mask left off the old depth would remain.
            glDepthMask(GL_TRUE);
            // OpenGL clamps this value to 0..1, so the depth is cleared to 1, the far end.
            glClearDepth(100.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    forcedRun = true;
}

TextureCopy::~TextureCopy()
{
    if (name_ != 0)
        glDeleteTextures(1, &name_);
}

// Copies level 0 of `source` into a texture kept for the next call and returns its name, or 0 when
// there is nothing it can copy. The storage is remade only when size or format differ from last
// time, so a steady pass pays for the copy alone. The caller's 2D texture binding is put back on
// both ways out.
GLuint TextureCopy::copyFrom(GLuint source)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, source);
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // A texture whose level 0 was never given an image reports a width of 0.
    if (width < 1 || height < 1 || format == GL_DEPTH_COMPONENT32F) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        return 0;
    }
    if (name_ == 0 || width != width_ || height != height_ || format != format_) {
        if (name_ == 0)
            glGenTextures(1, &name_);
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 gets storage, so a filter that reads mip levels would leave the texture
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        // Null data only reserves the storage. Taking the source's own internal format keeps the
        // two textures compatible for glCopyImageSubData.
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        width_ = width;
        height_ = height;
        format_ = format;
    }
    // The copy below names both textures itself and needs no binding, so the caller's can go back
    // first.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    gl.glCopyImageSubData(source, GL_TEXTURE_2D, 0, 0, 0, 0, name_, GL_TEXTURE_2D, 0, 0, 0, 0, width, height, 1);
    return name_;
}

// Returns the first texture parameter that is also a colour attachment of the framebuffer bound at
// the moment, or 0. run() therefore binds its framebuffer before calling this.
GLuint PassNode::sampledAttachment()
{
    // Asked of the driver once, on the first call, and then kept for all nodes.
    static const GLint attachments = maxColorAttachments();
    for (int i = firstParameterIndex(); i < inputCount; ++i) {
        if (inputs[i].type != static_cast<int32_t>(ParamType::Texture))
            continue;
        const GLuint t = *resolveInput(i);
        if (t == 0)
            continue;
        for (GLint a = 0; a < attachments; ++a) {
            GLint type = GL_NONE;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + a,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            // Renderbuffers have names of their own that may equal a texture's number, so the type
            // is checked before the names are compared.
            if (type != GL_TEXTURE)
                continue;
            GLint name = 0;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + a,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            if (static_cast<GLuint>(name) == t)
                return t;
        }
    }
    return 0;
}

void PassNode::run()
{
    const int p = programIndex();
    const int32_t fb = inputInt(-3);
    if (fb == -1 || !hasFramebufferSource())
        return;
    int32_t w = inputInt(-2);
    int32_t h = inputInt(-1);

    SavedDrawState saved;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fb));
    glViewport(0, 0, w, h);
    // Framebuffer 0 is the window: the picture goes into its letterboxed part, and w and h follow
    // so that pixelSize matches the area really drawn.
    if (fb == 0) {
        const Viewport v = letterboxViewport(screen);
        w = v.width;
        h = v.height;
        glViewport(v.x, v.y, v.width, v.height);
    }
    if (p < 0)
        return;

    // Sampling the texture being drawn into is undefined in OpenGL; such a
    // pass reads a copy taken just before the draw.
    TextureSubstitute substitute;
    const TextureSubstitute* sub = nullptr;
    // The window's framebuffer has no textures attached, so it needs no search.
    if (fb != 0) {
        if (GLuint t = sampledAttachment()) {
            if (GLuint copy = feedbackCopy_.copyFrom(t)) {
                substitute = {t, copy};
                // Set only once a copy exists; when copyFrom gives 0 the parameters are bound
                // without a substitute.
                sub = &substitute;
            }
        }
    }

    bindNodeParameters(*this, false, sub);
    setReservedUniforms(*this, p, w, h);
    drawFullscreenTriangle();
    bindNodeParameters(*this, true);
    gl.glUseProgram(0);
}

void TargetPassNode::run()
{
    const int p = programIndex();
    // A target holds at most 16 colour textures; further outputs get none.
    const int32_t wanted = std::clamp(outputCount, 0, RenderTarget::kMaxColorTextures);
    // Only a change in the number of outputs remakes the target. The size inputs are read when it
    // is made and not again while it lasts.
    if (target_ && target_->colorCount() != wanted)
        target_.reset();
    if (!target_)
        target_ = std::make_unique<RenderTarget>(storedInt(*this, widthInputIndex()),
                                                 storedInt(*this, heightInputIndex()), wanted, false);

    target_->begin();
    // Pixels that the program discards stay green; a node without a program ends up black instead.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (p < 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        bindNodeParameters(*this, false);
        setReservedUniforms(*this, p, target_->width(), target_->height());
        drawFullscreenTriangle();
        gl.glUseProgram(0);
    }
    target_->end();

    // Colour textures are handed out in order to the outputs of texture type, skipping the others:
    // for texture, other, texture, outputs 0 and 2 get textures 0 and 1. This happens without a
    // program too, so readers then get the black picture.
    int32_t next = 0;
    for (int j = 0; j < outputCount && next < target_->colorCount(); ++j) {
        if (outputs[j].type == static_cast<int32_t>(ParamType::Texture))
            setOutputInt(j, static_cast<int32_t>(target_->colorTexture(next++)));
    }

    if (p >= 0) {
        bindNodeParameters(*this, true);
        gl.glUseProgram(0);
    }
}

void PyramidNode::run()
{
    const int p = programIndex();
    uint32_t w = inputs[widthInputIndex()].value;
    uint32_t h = inputs[heightInputIndex()].value;

    // The full mip chain of both targets is allocated once; later size
    // changes only change the pixel sizes sent.
    for (std::unique_ptr<RenderTarget>* t : {&firstTarget_, &secondTarget_}) {
        if (*t)
            continue;
        *t = std::make_unique<RenderTarget>(static_cast<int32_t>(w), static_cast<int32_t>(h), 1, false);
        // Two calls per target, but only in the run that makes them: these are the 4 in
        // kPyramidSteps.
        pyramidStep();
        allocateMipLevels((*t)->colorTexture(0), static_cast<int32_t>(w), static_cast<int32_t>(h));
        pyramidStep();
    }
    // The targets are made even without a program; output 0 then keeps its last value.
    if (p < 0)
        return;

    // Has to precede drawBlurPyramid, which sets its level, pass and pixel size uniforms on the
    // program current at that time.
    bindNodeParameters(*this, false);
    RenderTarget& result = drawBlurPyramid(*firstTarget_, *secondTarget_, *resolveInput(3), w, h);
    bindNodeParameters(*this, true);
    gl.glUseProgram(0);
    // The finished levels end in the first target, which is kept between runs, so the published
    // name stays the same.
    setOutputInt(0, static_cast<int32_t>(result.colorTexture(0)));
}

void AttachmentNode::run()
{
    const int32_t fb = inputInt(-3);
    const int32_t index = inputInt(0);
    if (!hasFramebufferSource() || fb == -1 || index < 0) {
        // -1 tells readers that no lookup was made, unlike the 0 of a lookup that found nothing.
        setOutputInt(0, -1);
        return;
    }
    // Only the framebuffer is saved, since nothing is drawn here and the viewport stays untouched.
    GLint saved = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fb));
    // A query OpenGL rejects (framebuffer 0, an index past the last colour
    // attachment) leaves the value untouched: such lookups publish 0.
    GLint name = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    setOutputInt(0, name);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
}
