// The embedded invitation loaded into a fresh graph, with the animation
// operators registered and a fixed clock, for tests that evaluate the show.
#pragma once
#include <cmath>
#include <memory>
#include <string>

#include "graph/node_graph.h"
#include "project/clip_node.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"

struct LoadedInvitation {
    LoadedInvitation()
    {
        registerAnimationOperators();
        graph.clock = &clock;
        loaded = LoadProject(graph, embeddedProjectBlob(), &error, {}, &info);
    }

    // Evaluates one frame at a music position in seconds.
    void evaluateAt(double seconds)
    {
        clock.set(static_cast<uint32_t>(std::llround(seconds * 44100.0)));
        graph.evaluateFrame();
        ++graph.frameCounter;
    }
    float output(int node, int j) const { return graph.node(node)->outputFloat(j); }
    ClipNode& clipNode() const { return *dynamic_cast<ClipNode*>(graph.node(18)); }

    NodeGraph graph;
    FixedClock clock;
    ProjectLoadInfo info;
    std::string error;
    bool loaded = false;
};
