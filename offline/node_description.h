// What the per-node tables of the benchmarks say about a node: its kind and
// the show's names for its programs (which kinds draw: isDrawingKind).
#pragma once
#include <cstdint>

#include "graph/node_graph.h"
#include "offline/benchmark_report.h"

NodeDescription describeNode(NodeGraph& graph, int32_t index);
