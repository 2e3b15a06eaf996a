#include "render/program_warmup.h"

#include <algorithm>
#include <array>
#include <set>

#include "graph/node_graph.h"
#include "platform/gl_entry.h"
#include "platform/outline_font.h"
#include "render/fullscreen.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/render_target.h"

namespace {

// Small but not a power of two, like the show's targets: drivers key some
// texture paths on that.
constexpr int32_t kWarmUpWidth = 24, kWarmUpHeight = 10;

bool isKind(const Node* node, NodeKind kind)
{
    return node && node->kind == static_cast<int32_t>(kind);
}

// Whether a PassNode will draw to the screen, read from the loaded graph
// before anything ran: its framebuffer input, followed back through the
// pass-throughs that carry it (a clear of the screen hands framebuffer 0
// on), ends at an unlinked marker input holding 0. An output that an
// operator writes itself (a target's framebuffer) is not the screen.
bool drawsToScreen(Node& node)
{
    if (!isKind(&node, NodeKind::Pass))
        return false;
    const Node::InputOrigin origin = node.originOf(-3);
    if (!origin.node)
        return false;
    const NodeInput& in = origin.node->inputs[static_cast<size_t>(origin.input)];
    // -1: no framebuffer, the pass draws nothing; linked: an operator's own
    // output (a target's framebuffer).
    return in.source < -1 && wordToInt(in.value) == 0;
}

WarmUpBinding bindingFor(Node& node, int input)
{
    const NodeInput& in = node.inputs[static_cast<size_t>(input)];
    if (in.type != static_cast<int32_t>(ParamType::Texture))
        return WarmUpBinding::Other;
    const Node* from = in.source >= 0 ? node.graph->node(in.source) : nullptr;
    return isKind(from, NodeKind::Pyramid) ? WarmUpBinding::PyramidTexture : WarmUpBinding::PlainTexture;
}

bool takesBinding(const NodeInput& in)
{
    switch (static_cast<ParamType>(in.type)) {
    case ParamType::Texture:
    case ParamType::Image:
    case ParamType::StorageBuffer:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::vector<WarmUpDraw> warmUpDrawsFor(NodeGraph& graph)
{
    std::set<WarmUpDraw> draws;
    for (int32_t k = 0; k < graph.nodeCount(); ++k) {
        // Text is drawn with the fixed-function pipeline, which drivers
        // compile as a program of their own.
        if (isKind(graph.node(k), NodeKind::Text))
            draws.insert(WarmUpDraw{kFixedFunction, {}, false});
        auto* node = dynamic_cast<ProgramNode*>(graph.node(k));
        if (!node)
            continue;
        WarmUpDraw draw;
        draw.program = node->programIndex();
        if (draw.program < 0 || draw.program >= kProgramCount)
            continue;
        draw.toScreen = drawsToScreen(*node);
        // Parameters take the program's binding units in order, as the
        // parameter binding hands them out.
        const size_t units = shaderProgramTable.programBindings(draw.program).size();
        for (int i = node->firstParameterIndex(); i < node->inputCount && draw.bindings.size() < units; ++i)
            if (takesBinding(node->inputs[static_cast<size_t>(i)]))
                draw.bindings.push_back(bindingFor(*node, i));
        draws.insert(draw);
        // A pyramid's first pass reads its source, every later pass its own
        // mipmapped levels.
        if (isKind(node, NodeKind::Pyramid)) {
            for (WarmUpBinding& b : draw.bindings)
                if (b == WarmUpBinding::PlainTexture)
                    b = WarmUpBinding::PyramidTexture;
            draws.insert(draw);
        }
    }
    return {draws.begin(), draws.end()};
}

namespace {

// The textures the warm-up draws sample.
struct WarmUpTextures {
    WarmUpTextures()
    {
        // As a pyramid leaves its result: the full chain, sampled across it.
        pyramid.bindFirstTexture();
        gl.glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 8);
    }
    RenderTarget plain{kWarmUpWidth, kWarmUpHeight, 1, false};
    RenderTarget pyramid{kWarmUpWidth, kWarmUpHeight, 1, false};
};

// The caller's draw and read framebuffers, bound again as they were when it
// goes (binding GL_FRAMEBUFFER sets both).
class KeptFramebuffers {
public:
    KeptFramebuffers()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~KeptFramebuffers()
    {
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    KeptFramebuffers(const KeptFramebuffers&) = delete;
    KeptFramebuffers& operator=(const KeptFramebuffers&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

// One pixel in the screen's corner, cleared again: the picture of the bar
// is not touched.
void drawOneScreenPixel()
{
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColor{};
    const KeptFramebuffers framebuffers;
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    drawFullscreenTriangle();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Makes one draw into `target` (or the screen) and waits for it.
void makeDraw(const WarmUpDraw& draw, RenderTarget& target, const WarmUpTextures& textures)
{
    if (draw.program == kFixedFunction) {
        gl.glUseProgram(0);
        target.begin();
        DrawOutlineWarmUp();
        target.end();
        glFinish();
        return;
    }
    if (programObject(draw.program) == 0)
        return;
    const auto units = shaderProgramTable.programBindings(draw.program);
    const size_t bound = std::min(units.size(), draw.bindings.size());
    gl.glUseProgram(programObject(draw.program));
    for (size_t b = 0; b < bound; ++b) {
        if (draw.bindings[b] == WarmUpBinding::Other)
            continue;
        const RenderTarget& t =
            draw.bindings[b] == WarmUpBinding::PyramidTexture ? textures.pyramid : textures.plain;
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units[b]));
        glBindTexture(GL_TEXTURE_2D, t.colorTexture(0));
    }
    if (draw.toScreen) {
        drawOneScreenPixel();
    } else {
        target.begin();
        drawFullscreenTriangle();
        target.end();
    }
    for (size_t b = 0; b < bound; ++b) {
        if (draw.bindings[b] == WarmUpBinding::Other)
            continue;
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(units[b]));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl.glUseProgram(0);
    gl.glActiveTexture(GL_TEXTURE0);
    // Wait for the draw, so that a step of the bar means its work is done.
    glFinish();
}

}  // namespace

void warmUpPrograms(const std::vector<WarmUpDraw>& draws, const std::function<void(int)>& afterEach)
{
    if (draws.empty())
        return;
    // Making a target binds framebuffer 0 when it is done; the draws change
    // the program and the active texture unit.
    const KeptFramebuffers framebuffers;
    GLint program = 0, activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    {
        RenderTarget target(kWarmUpWidth, kWarmUpHeight, 1, false);
        const WarmUpTextures textures;
        for (size_t k = 0; k < draws.size(); ++k) {
            makeDraw(draws[k], target, textures);
            if (afterEach)
                afterEach(static_cast<int>(k));
        }
    }
    gl.glUseProgram(static_cast<GLuint>(program));
    gl.glActiveTexture(static_cast<GLenum>(activeUnit));
}
