// Where the Graph panel puts each node, from the links alone: a node's
// column is one more than the highest column among the nodes it reads from
// (a node that reads from none is in column 0), the root alone in the last
// column; within a column the nodes go down in index order. A link that
// comes back on itself (which the loader refuses) counts as none.
#pragma once
#include <cstdint>
#include <vector>

#include "graph/node_graph.h"

struct GraphPlace {
    int32_t column = 0;
    int32_t row = 0;
};

// One place per node of `graph`, by index.
std::vector<GraphPlace> layOutGraph(const NodeGraph& graph);
