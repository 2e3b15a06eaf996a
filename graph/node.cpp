#include "graph/node.h"

#include "graph/node_graph.h"

uint32_t* Node::resolveInput(int i)
{
    NodeInput& in = inputs[index(i)];
    if (in.source >= 0)
        return &graph->node(in.source)->outputs[in.value].value;
    return &in.value;
}

bool Node::hasFramebufferSource() const
{
    return inputs[inputCount - 3].source != -1;
}
