/*
 * Draws the show offscreen on a fixed clock and writes one node's texture as a PNG per frame. The
 * project is first loaded into a bare graph to check the chosen node, then the capture directory
 * is prepared, and only then are the context and the show opened. Each frame is evaluated, its
 * texture read back from OpenGL as floats, turned into 8-bit rows and written. A run that ends
 * before its first file is written takes back the folders it made, while a later stop keeps the
 * frames already on disk.
 */
#include "offline/node_preview.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "offline/fixed_clock_run.h"
#include "offline/frame_files.h"
#include "offline/interruption.h"
#include "offline/offline_frame.h"
#include "offline/offline_show.h"
#include "offline/png_writer.h"
#include "platform/gl_context.h"
#include "platform/gl_entry.h"
#include "platform/interrupt.h"
#include "project/show_project.h"
#include "project/loader.h"
#include "render/library_draw.h"

namespace {

// The screen only receives the root pass, which no preview shows.
constexpr Size2 kDefaultScreen{320, 180};

// One read-back, reused from frame to frame so that its buffer need not be allocated again. The
// size belongs to the latest texture read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // level 0, rows bottom-up
};

// Level 0 of a 2D texture as float RGBA; false when it has no size.
bool readTexture(GLuint name, Picture* picture)
{
    // The binding found here is put back before returning, on the sizeless path too, so a
    // read-back between frames leaves the graph's 2D texture binding as it was.
    GLint saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture->width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture->height);
    const bool sized = picture->width > 0 && picture->height > 0;
    if (sized) {
        // glGetTexImage writes straight into this buffer, so it must have its full size first:
        // 320x180 needs 230400 floats. The cast keeps the product in size_t rather than int.
        picture->rgba.resize(static_cast<size_t>(picture->width) * picture->height * 4);
        // A row is width * 16 bytes, a multiple of 4, so this alignment adds no padding and the
        // rows lie back to back.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture->rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved));
    return sized;
}

// The node's first texture output, or -1 when it has none.
int textureOutputOf(const NodeGraph& graph, int32_t node)
{
    // The list holds at most one entry per node, so the first match is the only one.
    for (const TextureOutput& t : textureOutputs(graph))
        if (t.node == node)
            return t.output;
    return -1;
}

// Returns 2, which sets a wrong node apart from the status 1 of a run that fails.
int usageError(const NodeGraph& graph, const std::string& what)
{
    std::fprintf(stderr, "CAPTURE: %s; nodes with a texture output: %s\n", what.c_str(),
                 describeTextureOutputs(graph, textureOutputs(graph)).c_str());
    return 2;
}

}  // namespace

std::vector<TextureOutput> textureOutputs(const NodeGraph& graph)
{
    std::vector<TextureOutput> found;
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* n = graph.node(i);
        // An empty node slot is passed over. The break keeps one entry per node: with textures at
        // outputs 1 and 3, only output 1 is listed.
        for (int j = 0; n && j < n->outputCount; ++j)
            if (n->outputs[j].type == static_cast<int32_t>(ParamType::Texture)) {
                found.push_back({i, j});
                break;
            }
    }
    return found;
}

std::string describeTextureOutputs(const NodeGraph& graph, const std::vector<TextureOutput>& outputs)
{
    std::string s;
    // The entries must come from this same graph, since each index is looked up in it without a
    // null check.
    for (const TextureOutput& t : outputs)
        s += (s.empty() ? "" : ", ") + std::to_string(t.node) + " (" + nodeKindName(graph.node(t.node)->kind) + ")";
    return s.empty() ? "none" : s;
}

int runNodePreview(const Options& options)
{
    const int32_t node = options.captureNode.value_or(-1);
    // The node's outputs are known from the project alone: a wrong node is
    // refused before any OpenGL is set up.
    {
        NodeGraph kinds;
        std::string error;
        if (!LoadProject(kinds, showProjectBlob(), &error)) {
            std::fprintf(stderr, "PROJECT: %s\n", error.c_str());
            return 1;
        }
        if (node >= kinds.nodeCount())
            return usageError(kinds, "the project has no node " + std::to_string(node));
        if (textureOutputOf(kinds, node) < 0)
            return usageError(kinds, "node " + std::to_string(node) + " (" + nodeKindName(kinds.node(node)->kind) +
                                         ") has no texture output");
    }

    Options planned = options;
    planned.displayMode = options.displayMode.value_or(kDefaultScreen);
    const OfflinePlan plan = planOfflineRun(planned);
    const double fps = plan.fps;
    const double start = plan.start;
    const int64_t frames = plan.frames;
    std::string made;
    if (!prepareCaptureDirectory(options.captureDir, options.overwrite, &made))
        return 1;
    // Before the first frame, what the capture made goes again.
    const auto leaveNothing = [&](int status) {
        // Relies on `made`, which prepareCaptureDirectory filled in, and hands the status through
        // so that it can wrap a return value.
        removeMadeFolders(options.captureDir, made);
        return status;
    };

    OfflineShow show = openOfflineShow(plan.width, plan.height, plan.scale);
    if (!show.session)
        return leaveNothing(1);
    NodeGraph& graph = show.session->graph();
    // Looked up again in the session's own graph, as the one used for the check is gone by now.
    const int output = textureOutputOf(graph, node);

    FixedClock clock;
    primeOfflineClock(graph, clock, start, fps);
    Picture picture;
    for (int64_t k = 0; k < frames; ++k) {
        // Tested before frame k is drawn, so k is also the number of files finished: a stop at k =
        // 3 leaves frames 0 to 2.
        if (interruptSignal()) {
            const int status =
                reportInterruption("CAPTURE", k, frames, std::to_string(k) + " kept in " + options.captureDir);
            return k == 0 ? leaveNothing(status) : status;
        }
        renderOfflineFrame(graph, clock, start, fps, k);
        // Asked for after every evaluation, so a node that switches to another texture, or one of
        // another size, is still followed.
        const int32_t texture = graph.node(node)->outputInt(output);
        if (texture <= 0 || !readTexture(static_cast<GLuint>(texture), &picture)) {
            std::fprintf(stderr, "CAPTURE: node %d holds no texture at frame %lld\n", node,
                         static_cast<long long>(k));
            return k == 0 ? leaveNothing(1) : 1;
        }
        const std::vector<uint8_t> rgb = toRgb8TopDown(picture.rgba, picture.width, picture.height);
        const std::string path = captureFrameFileName(options.captureDir, k);
        std::string error;
        if (!writeRgbFrameFile(rgb, picture.width, picture.height, path, &error)) {
            std::fprintf(stderr, "CAPTURE: %s after %lld of %lld frames; %lld kept in %s\n", error.c_str(),
                         static_cast<long long>(k), static_cast<long long>(frames), static_cast<long long>(k),
                         options.captureDir.c_str());
            return k == 0 ? leaveNothing(1) : 1;
        }
    }
    // The size named is that of the last frame read.
    std::fprintf(stderr, "CAPTURE: %lld frame%s of node %d (%s, %dx%d) written to %s\n",
                 static_cast<long long>(frames), frames == 1 ? "" : "s", node, nodeKindName(graph.node(node)->kind),
                 picture.width, picture.height, options.captureDir.c_str());
    return 0;
}
