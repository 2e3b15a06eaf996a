/*
 * Places a graph's nodes on a grid for drawing from left to right. A node's column is one past its
 * furthest input, found by a memoised walk up the inputs; its row is its turn, by index, within
 * that column. The root then moves to a column of its own beyond the rest.
 */
#include "editor/graph_layout.h"

#include <algorithm>

namespace {

struct Columns {
    const NodeGraph& graph;
    std::vector<int32_t> column;  // -1: not yet known
    std::vector<bool> open;       // on the path being followed

    int32_t of(int32_t i)
    {
        const size_t at = size_t(i);
        if (column[at] >= 0)
            return column[at];
        // A loop has come back to a node still being worked out. The caller adds 1 to this -1, so
        // the looping edge counts as 0 and the recursion ends.
        if (open[at])
            return -1;
        open[at] = true;
        int32_t c = 0;
        if (const Node* n = graph.node(i))
            for (int k = 0; k < n->inputCount; ++k) {
                const int32_t source = n->inputs[size_t(k)].source;
                if (source >= 0 && source < graph.nodeCount() && source != i)
                    c = std::max(c, of(source) + 1);
            }
        open[at] = false;
        column[at] = c;
        return c;
    }
};

}  // namespace

std::vector<GraphPlace> layOutGraph(const NodeGraph& graph)
{
    const int32_t count = graph.nodeCount();
    Columns columns{graph, std::vector<int32_t>(size_t(count), -1), std::vector<bool>(size_t(count), false)};
    std::vector<GraphPlace> places(static_cast<size_t>(count));
    int32_t last = 0;
    for (int32_t i = 0; i < count; ++i) {
        places[size_t(i)].column = columns.of(i);
        if (i != graph.rootIndex)
            last = std::max(last, places[size_t(i)].column);
    }
    // Done before the rows are counted, so the root takes no row in its old column.
    if (graph.rootIndex >= 0 && graph.rootIndex < count)
        places[size_t(graph.rootIndex)].column = last + 1;
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < count; ++i) {
        const size_t c = size_t(places[size_t(i)].column);
        if (rows.size() <= c)
            rows.resize(c + 1, 0);
        places[size_t(i)].row = rows[c]++;
    }
    return places;
}
