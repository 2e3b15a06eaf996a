// vx_text_layout_check STAMP
// The build's check of the invitation's wording: loads the embedded project,
// runs its animation to each page's rest and lays the three rows out with the
// glyph metrics of the face the player draws with. Every glyph of the resting
// page must lie inside x in [-0.97, 0.97] of the text target, and no glyph of
// another page inside [-1, 1]. On success writes STAMP; otherwise prints one
// line per fault and fails, which stops the build.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "graph/node_graph.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/text_layout.h"
#include "platform/outline_font.h"

namespace {

// The rests of the scroll, in seconds of the show's 128-second cycle.
struct Rest {
    float from, to;
};
constexpr Rest kRests[] = {{42.0f, 46.0f}, {53.0f, 61.0f}, {66.8f, 77.0f},
                           {81.0f, 93.0f}, {97.0f, 108.0f}, {112.0f, 125.0f}};
constexpr float kStep = 0.25f;
constexpr float kMargin = 0.03f;

// TextNode inputs: x, size, and the target's width and height.
constexpr int kTextX = 0, kTextSize = 2, kTextWidth = 8, kTextHeight = 9;

int fail(const std::string& message)
{
    std::fprintf(stderr, "TEXT: %s\n", message.c_str());
    return 1;
}

// The constant behind a linked int input, followed back through
// pass-throughs to the target node that was given it.
int32_t linkedConstant(NodeGraph& graph, Node* node, int input)
{
    const Node::InputOrigin origin = node->originOf(input);
    if (!origin.node)
        return 0;
    if (!origin.node->isLinked(origin.input))
        return origin.node->inputInt(origin.input);
    // A target publishes (framebuffer, width, height) from its inputs 0 and 1.
    const NodeInput& in = origin.node->inputs[static_cast<size_t>(origin.input)];
    Node* source = graph.node(in.source);
    if (source->kind == static_cast<int32_t>(NodeKind::Target) && in.value >= 1 && in.value <= 2)
        return source->inputInt(static_cast<int>(in.value) - 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: vx_text_layout_check STAMP");

    FontFace face;
    auto glyphs = std::make_unique<OutlineGlyphs>();
    std::string error;
    if (!resolveFontFace("Arial", "", &face, &error) || !loadOutlineGlyphs(face, kFontFlatness, glyphs.get(), &error))
        return fail(error);
    std::vector<GlyphMetricsFloat> metrics;
    for (const GlyphShape& g : glyphs->glyphs)
        metrics.push_back(g.metrics);

    registerAnimationOperators();
    NodeGraph graph;
    FixedClock clock;
    graph.clock = &clock;
    ProjectLoadInfo info;
    if (!LoadProject(graph, embeddedProjectBlob(), &error, {}, &info))
        return fail("the embedded project does not load: " + error);
    if (info.texts.empty())
        return fail("the embedded project has no text");

    std::vector<std::string> rows;
    for (const auto& text : info.texts)
        rows.emplace_back(text.second);
    Node* first = graph.node(info.texts.front().first);
    const int32_t width = linkedConstant(graph, first, kTextWidth);
    const int32_t height = linkedConstant(graph, first, kTextHeight);
    if (width <= 0 || height <= 0)
        return fail("the text target has no size");
    const float aspect = static_cast<float>(width) / static_cast<float>(height);

    std::vector<PageRest> rests;
    float size = 0.0f;
    for (int page = 0; page < static_cast<int>(std::size(kRests)); ++page) {
        for (float t = kRests[page].from; t <= kRests[page].to + 1e-3f; t += kStep) {
            clock.set(static_cast<uint32_t>(t * 44100.0f));
            graph.evaluateFrame();
            ++graph.frameCounter;
            PageRest rest{page, t, {}};
            for (const auto& text : info.texts)
                rest.rowX.push_back(graph.node(text.first)->inputFloat(kTextX));
            size = graph.node(info.texts.front().first)->inputFloat(kTextSize);
            rests.push_back(rest);
        }
    }

    const std::vector<std::string> problems = checkPageRests(rows, rests, metrics, size, aspect, kMargin);
    for (const std::string& p : problems)
        std::fprintf(stderr, "TEXT: %s\n", p.c_str());
    if (!problems.empty())
        return fail("the invitation's pages do not rest inside the text target (" + face.family + ", " +
                    std::to_string(width) + "x" + std::to_string(height) + ")");
    std::ofstream(argv[1]) << "text pages rest inside the target\n";
    return 0;
}
