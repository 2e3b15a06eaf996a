// NodeGraph: owns the nodes of the show and evaluates them once per frame,
// demand-driven from the root with change detection (see evaluateNode).
// It also holds the values the frame loop and the operators share: the frame
// counter (evaluation stamp), root index, end time and clock.
#pragma once
#include <cstdint>

#include "graph/clock.h"
#include "graph/growable_array.h"
#include "graph/node.h"

// Told just before and just after a node's run (profilers); nothing else of
// the evaluation changes when one is set. Not owned by the graph.
class NodeRunObserver {
public:
    virtual void beforeRun(int32_t index) = 0;
    virtual void afterRun(int32_t index) = 0;

protected:
    ~NodeRunObserver() = default;
};

class NodeGraph {
public:
    NodeGraph() = default;
    ~NodeGraph();
    NodeGraph(const NodeGraph&) = delete;
    NodeGraph& operator=(const NodeGraph&) = delete;

    // Takes ownership; returns the node's index. A null node stands for one
    // whose creation failed and is skipped by evaluation.
    int32_t append(Node* node);
    Node* node(int32_t i) const { return nodes[static_cast<uint32_t>(i)]; }
    int32_t nodeCount() const { return static_cast<int32_t>(nodes.count()); }
    // Deletes every node now (the destructor does it too), leaving none: for
    // an owner that must free them at a moment of its own, or take others.
    void deleteNodes();

    // Clear per-frame flags, run the forced nodes in index order, pull the root.
    void evaluateFrame();
    void evaluateNode(int32_t index);

    // Graph time now, from the clock (0 without one).
    float graphTime() const { return clock ? graphTimeFromFrames(clock->framesPlayed()) : 0.0f; }

    // Per program index, the program's active uniform locations (render fills it).
    GrowableArray<GrowableArray<int32_t>*> programUniforms;
    GrowableArray<Node*> nodes;

    int32_t frameCounter = 0;  // frames presented by the frame loop
    int32_t rootIndex = -1;
    float endTime = 0.0f;
    const Clock* clock = nullptr;
    NodeRunObserver* runObserver = nullptr;  // optional
};

// Copies each pass-through input's current value to its output.
void applyPassThroughs(Node& node);
