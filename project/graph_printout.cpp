/*
 * Loads the show into a graph driven by a fixed clock, evaluates it once and writes the resulting
 * slot words as text. The requested position becomes a frame count first, and both the graph's
 * clock and the sync rows work from that count. Node kinds are registered before loading, because
 * the loader creates its nodes by kind.
 */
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
#include "project/sync_node.h"

namespace {

constexpr double kFramesPerSecond = 44100.0;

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

std::string formatWord(uint32_t word, int32_t type)
{
    char buf[48];
    // Nine significant digits identify a float exactly, so different values never print alike:
    // 0.1f gives 0.100000001.
    if (type == static_cast<int32_t>(ParamType::Float)) {
        const float v = wordToFloat(word);
        // C libraries may print a NaN with a sign or payload; a fixed word keeps the output
        // comparable.
        if (std::isnan(v))
            return "nan";
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%d", wordToInt(word));
    }
    return buf;
}

void printGraphState(NodeGraph& graph, std::ostream& out, const NodeNotes& notes)
{
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        const Node* node = graph.node(i);
        out << i << ' ' << (node ? nodeKindName(node->kind) : "(missing)");
        if (node)
            for (int j = 0; j < node->outputCount; ++j)
                out << ' ' << formatWord(node->outputs[j].value, node->outputs[j].type);
        out << '\n';
        if (notes && node)
            notes(i, out);
    }
}

bool framesAtSeconds(double seconds, uint32_t& frames)
{
    const double count = std::round(seconds * kFramesPerSecond);
    // Checked before the cast, since converting an out-of-range double to uint32_t is undefined.
    // Rounding comes first, so -0.00001 s gives -0.441, then -0, and passes as frame 0.
    if (!std::isfinite(count) || count < 0.0 || count > 4294967295.0)
        return false;
    frames = static_cast<uint32_t>(count);
    return true;
}

int inspectShow(double seconds, std::ostream& out, std::ostream& err, const InspectNotes& notes)
{
    uint32_t frames = 0;
    if (!framesAtSeconds(seconds, frames)) {
        // The limit is rounded down to whole seconds, 97391, though positions up to about 97391.55
        // are accepted.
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
    ProjectLoadInfo info;
    // The empty font hook makes the loader skip creating the outline font.
    if (!LoadProject(graph, showProjectBlob(), &error, {}, &info)) {
        err << "PROJECT: invalid project data: " << error << '\n';
        return 1;
    }
    graph.evaluateFrame();
    NodeNotes nodeNotes;
    // Wrapped only when notes is set: a lambda around an empty function would itself test as set,
    // and calling it would throw.
    if (notes)
        nodeNotes = [&](int32_t index, std::ostream& o) { notes(graph, info, index, o); };
    printGraphState(graph, out, nodeNotes);
    // The loader sets the timeline only for a project with a sync section.
    if (info.sync)
        printSyncState(*info.sync, frames, out);
    return 0;
}

void printSyncState(const SyncTimeline& timeline, uint32_t clockFrames, std::ostream& out)
{
    const double row = timeline.tempo.rowAt(musicSecondsAt(clockFrames));
    char buf[96];
    std::snprintf(buf, sizeof buf, "sync row %.6f bar %s (%g bpm, %d rows a beat)\n", row,
                  timeline.tempo.barBeat(row).c_str(), double(timeline.tempo.bpm), int(timeline.tempo.rowsPerBeat));
    out << buf;
    for (const SyncTrack& track : timeline.tracks) {
        std::snprintf(buf, sizeof buf, "%.9g", track.valueAt(row));
        out << "track \"" << track.name << "\" " << buf << '\n';
    }
}
