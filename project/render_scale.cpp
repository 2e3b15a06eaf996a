/*
 * Turns the asked-for scale into a target size, then moves a loaded graph's size constants to it.
 * scaleProjectSizes walks the nodes, sizeInputs picks the two inputs by kind, and scaleWidth or
 * scaleHeight computes the new value. The old constants are overwritten, so a second call would
 * scale sizes that are already scaled.
 */
#include "project/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graph/node_graph.h"

namespace {

int32_t scaleAxis(int32_t authored, int32_t target, int32_t authoredTarget)
{
    if (authored <= 0)
        return authored;
    // authored * target is exact in a double, so the authored full size maps
    // to exactly `target`.
    const double scaled = static_cast<double>(authored) * target / authoredTarget;
    // A width of 960 for a 1280-wide target gives 960 * 1280 / 1920 = 640. A height of 1 for a
    // target of 203 gives about 0.25, which rounds to 0 and is clamped to 1.
    return static_cast<int32_t>(std::clamp<long long>(std::llround(scaled), 1, INT32_MAX));
}

// The inputs holding a node's width and height, or {-1, -1}.
std::pair<int, int> sizeInputs(const Node& node)
{
    const int n = node.inputCount;
    switch (static_cast<NodeKind>(node.kind)) {
    case NodeKind::Target:
        return {0, 1};
    case NodeKind::TargetPass:
    case NodeKind::Pyramid:
        return {1, 2};
    case NodeKind::Clear:
    case NodeKind::Pass:
    case NodeKind::Attachment:
        // With fewer than two inputs n - 2 is negative, and scaleProjectSizes skips the node.
        return {n - 2, n - 1};
    default:
        return {-1, -1};
    }
}

}  // namespace

RenderSize renderSizeFor(const RenderScale& scale, int32_t screenWidth, int32_t letterboxHeight)
{
    if (scale.fitScreen)
        return {std::max(1, screenWidth), std::max(1, letterboxHeight)};
    // lround takes halves away from zero: at 0.25 the height 202.5 becomes 203.
    return {static_cast<int32_t>(std::max(1L, std::lround(kAuthoredWidth * scale.factor))),
            static_cast<int32_t>(std::max(1L, std::lround(kAuthoredHeight * scale.factor)))};
}

int32_t scaleWidth(int32_t authored, RenderSize size)
{
    return scaleAxis(authored, size.width, kAuthoredWidth);
}

int32_t scaleHeight(int32_t authored, RenderSize size)
{
    return scaleAxis(authored, size.height, kAuthoredHeight);
}

int scaleProjectSizes(NodeGraph& graph, RenderSize size)
{
    int changed = 0;
    auto rescale = [&](Node& node, int i, int32_t (*scale)(int32_t, RenderSize)) {
        if (i < 0 || i >= node.inputCount)
            return;
        NodeInput& in = node.inputs[static_cast<size_t>(i)];
        if (in.source >= 0 || in.type != static_cast<int32_t>(ParamType::Int))
            return;
        const int32_t before = wordToInt(in.value);
        const int32_t after = scale(before, size);
        if (after != before) {
            in.value = intToWord(after);
            ++changed;
        }
    };
    for (int32_t k = 0; k < graph.nodeCount(); ++k) {
        Node* node = graph.node(k);
        if (!node)
            continue;
        const auto [w, h] = sizeInputs(*node);
        if (w < 0)
            continue;
        rescale(*node, w, scaleWidth);
        rescale(*node, h, scaleHeight);
    }
    return changed;
}
