// What the per-node tables of the benchmarks say about a node: which kinds
// draw (and so get timed) and the show's names for its programs.
#pragma once
#include <cstdint>

#include "graph/node_graph.h"
#include "offline/benchmark_report.h"

// The kinds whose run draws.
bool isDrawingKind(int32_t kind);

NodeDescription describeNode(NodeGraph& graph, int32_t index);
