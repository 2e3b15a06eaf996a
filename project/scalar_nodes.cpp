#include "project/scalar_nodes.h"

#include "graph/node_graph.h"

void GroupNode::run()
{
    // Bit for bit, whatever the type: a framebuffer name passes unchanged.
    for (int j = 0; j < outputCount; ++j)
        outputs[j].value = *resolveInput(j);
}

void AddNode::run()
{
    setOutputFloat(0, inputFloat(0) + inputFloat(1));
}

void MultiplyNode::run()
{
    setOutputFloat(0, inputFloat(0) * inputFloat(1));
}

void TimeNode::run()
{
    setOutputFloat(0, graph ? graph->graphTime() : 0.0f);
}
