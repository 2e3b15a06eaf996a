#include "project/page_rests.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "graph/clock.h"
#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/font_metrics.h"
#include "project/loader.h"
#include "project/operators.h"
#include "project/text_layout.h"

namespace {

constexpr double kStepSeconds = 0.25;
// A row moving less than this from one sample to the next stands still.
constexpr float kStill = 0.002f;

// TextNode inputs: x, size, framebuffer, the target's width and height.
constexpr int kTextX = 0, kTextSize = 2, kTextFramebuffer = 7, kTextWidth = 8, kTextHeight = 9;

// The animation kinds for real, every other kind as a node that does
// nothing, for as long as it lives; the registry as it was afterwards.
class AnimationOnly {
public:
    AnimationOnly() : saved_(nodeFactories)
    {
        for (int k = 0; k < kNodeKindCount; ++k) {
            const auto kind = static_cast<NodeKind>(k);
            const bool program = kind == NodeKind::Pyramid || kind == NodeKind::Pass || kind == NodeKind::TargetPass;
            nodeFactories[static_cast<size_t>(k)] = program ? makeNode<ProgramNode> : makeNode<Node>;
        }
        registerAnimationOperators();
    }
    ~AnimationOnly() { nodeFactories = saved_; }
    AnimationOnly(const AnimationOnly&) = delete;
    AnimationOnly& operator=(const AnimationOnly&) = delete;

private:
    std::array<NodeFactory, kNodeKindCount> saved_;
};

// The constant behind an int input, followed back through pass-throughs to
// the node that was given it (a target publishes its inputs 0 and 1 as its
// outputs 1 and 2).
int32_t linkedConstant(NodeGraph& graph, Node* node, int input)
{
    const Node::InputOrigin origin = node->originOf(input);
    if (!origin.node)
        return 0;
    if (!origin.node->isLinked(origin.input))
        return origin.node->inputInt(origin.input);
    const NodeInput& in = origin.node->inputs[static_cast<size_t>(origin.input)];
    Node* source = graph.node(in.source);
    if (source->kind == static_cast<int32_t>(NodeKind::Target) && in.value >= 1 && in.value <= 2)
        return source->inputInt(static_cast<int>(in.value) - 1);
    return 0;
}

std::string number(double v, const char* format = "%.3f")
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

struct Row {
    int32_t node = 0;
    std::string text;
    std::vector<TextSegment> pages;
    std::vector<float> places;  // empty: where the row's spaces put the pages
    float aspect = 1.0f;
    std::vector<float> x, size;
};

// The page that column `c` belongs to, or -1 for the spaces between.
int pageOf(const Row& row, int c)
{
    for (size_t p = 0; p < row.pages.size(); ++p)
        if (c >= row.pages[p].column && c < row.pages[p].column + row.pages[p].length)
            return static_cast<int>(p);
    return -1;
}

// What is wrong with the row at rest at x: a page in view that reaches past
// the margin, or two pages in view together.
std::string restProblem(const Row& row, float x, float size, std::span<const GlyphMetricsFloat> metrics, double seconds)
{
    const std::vector<GlyphSpan> spans = layoutRow(row.text, metrics, x, size, row.aspect, row.places);
    std::set<int> inView;
    for (const GlyphSpan& g : spans)
        if (g.right > -1.0f && g.left < 1.0f)
            inView.insert(pageOf(row, g.column));
    const std::string where = "node " + std::to_string(row.node) + " (TextNode) page ";
    const std::string when = " at " + number(seconds, "%.2f") + " s: ";
    const float limit = 1.0f - kPageMargin;
    for (int page : inView) {
        float left = 1e30f, right = -1e30f;
        for (const GlyphSpan& g : spans)
            if (pageOf(row, g.column) == page) {
                left = std::min(left, g.left);
                right = std::max(right, g.right);
            }
        if (left < -limit || right > limit)
            return where + std::to_string(page + 1) + when + "resting, it spans x " + number(left) + ".." +
                   number(right) + ", past the text target's " + (left < -limit ? "left" : "right") +
                   " edge (its words must stay within " + number(-limit, "%.2f") + ".." + number(limit, "%.2f") +
                   ")";
    }
    if (inView.size() > 1)
        return where + std::to_string(*inView.begin() + 1) + when + "resting, it shows together with page " +
               std::to_string(*std::next(inView.begin()) + 1) + ": one page at a time";
    return {};
}

}  // namespace

std::string pageRestProblem(std::span<const uint8_t> blob)
{
    return pageRestProblem(blob, showFontMetrics());
}

std::string pageRestProblem(std::span<const uint8_t> blob, std::span<const GlyphMetricsFloat> metrics)
{
    const AnimationOnly animation;
    NodeGraph graph;
    FixedClock clock;
    graph.clock = &clock;
    ProjectLoadInfo info;
    if (!LoadProject(graph, blob, nullptr, {}, &info))
        return {};

    std::vector<Row> rows;
    for (const auto& [index, text] : info.texts) {
        Node* node = graph.node(index);
        if (!node->isLinked(kTextFramebuffer))
            continue;  // draws nothing
        const int32_t width = linkedConstant(graph, node, kTextWidth);
        const int32_t height = linkedConstant(graph, node, kTextHeight);
        if (width <= 0 || height <= 0)
            continue;
        Row row;
        row.node = index;
        row.text = text;
        row.pages = textSegments(row.text);
        for (const RowPlaces& placed : info.pagePlaces)
            if (placed.node == index)
                for (uint32_t word : placed.at)
                    row.places.push_back(std::bit_cast<float>(word));
        row.aspect = static_cast<float>(width) / static_cast<float>(height);
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return {};

    // The show's end is in graph time, two units a second.
    const double end = std::isfinite(graph.endTime) ? std::max(0.0, double(graph.endTime) / 2.0) : 0.0;
    const int samples = static_cast<int>(std::min(end, kPageCheckSeconds) / kStepSeconds) + 1;
    for (int s = 0; s < samples; ++s) {
        clock.set(static_cast<uint32_t>(std::lround(s * kStepSeconds * 44100.0)));
        graph.evaluateFrame();
        for (Row& row : rows) {
            graph.evaluateNode(row.node);
            Node* node = graph.node(row.node);
            row.x.push_back(node->inputFloat(kTextX));
            row.size.push_back(node->inputFloat(kTextSize));
        }
        ++graph.frameCounter;
    }

    for (const Row& row : rows) {
        float checkedX = NAN, checkedSize = NAN;
        for (size_t s = 1; s + 1 < row.x.size(); ++s) {
            const float x = row.x[s], size = row.size[s];
            const bool still = std::fabs(x - row.x[s - 1]) <= kStill && std::fabs(row.x[s + 1] - x) <= kStill &&
                               size == row.size[s - 1] && size == row.size[s + 1];
            if (!still || !std::isfinite(x) || !std::isfinite(size))
                continue;
            if (std::fabs(x - checkedX) < 1e-4f && size == checkedSize)
                continue;
            checkedX = x;
            checkedSize = size;
            if (std::string p = restProblem(row, x, size, metrics, s * kStepSeconds); !p.empty())
                return p;
        }
    }
    return {};
}
