#include "project/graph_printout.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/show_project.h"
#include "project/loader.h"
#include "project/operators.h"

namespace {

constexpr double kFramesPerSecond = 44100.0;

std::string formatValue(const NodeOutput& out)
{
    char buf[48];
    if (out.type == static_cast<int32_t>(ParamType::Float)) {
        const float v = wordToFloat(out.value);
        if (std::isnan(v))
            return "nan";
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%d", wordToInt(out.value));
    }
    return buf;
}

// Nothing here has an OpenGL context: every kind that draws stays the
// registry's do-nothing node, whatever was registered before.
void registerInertDrawingKinds()
{
    for (NodeKind kind : {NodeKind::Clear, NodeKind::Target, NodeKind::Text, NodeKind::Attachment})
        registerNodeFactory(kind, makeNode<Node>);
    for (NodeKind kind : {NodeKind::Pyramid, NodeKind::Pass, NodeKind::TargetPass})
        registerNodeFactory(kind, makeNode<ProgramNode>);
}

}  // namespace

void printGraphState(NodeGraph& graph, std::ostream& out)
{
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* node = graph.node(i);
        out << i << ' ' << (node ? nodeKindName(node->kind) : "(missing)");
        if (node)
            for (int j = 0; j < node->outputCount; ++j)
                out << ' ' << formatValue(node->outputs[j]);
        out << '\n';
    }
}

bool framesAtSeconds(double seconds, uint32_t& frames)
{
    const double count = std::round(seconds * kFramesPerSecond);
    if (!std::isfinite(count) || count < 0.0 || count > 4294967295.0)
        return false;
    frames = static_cast<uint32_t>(count);
    return true;
}

int inspectShow(double seconds, std::ostream& out, std::ostream& err)
{
    uint32_t frames = 0;
    if (!framesAtSeconds(seconds, frames)) {
        err << "INSPECT: the music position must lie between 0 and "
            << std::floor(4294967295.0 / kFramesPerSecond) << " seconds\n";
        return 1;
    }
    registerInertDrawingKinds();
    registerAnimationOperators();

    NodeGraph graph;
    FixedClock clock(frames);
    graph.clock = &clock;
    std::string error;
    if (!LoadProject(graph, showProjectBlob(), &error)) {
        err << "PROJECT: invalid project data: " << error << '\n';
        return 1;
    }
    graph.evaluateFrame();
    printGraphState(graph, out);
    return 0;
}
