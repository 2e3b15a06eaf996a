/*
 * Finds the word an input stands for: resolveInput follows one link to a current value, while
 * originOf walks back along the pass-throughs.
 */
#include "graph/node.h"

#include "graph/node_graph.h"

uint32_t* Node::resolveInput(int i)
{
    NodeInput& in = inputs[index(i)];
    if (in.source >= 0)
        return &graph->node(in.source)->outputs[in.value].value;
    return &in.value;
}

Node::InputOrigin Node::originOf(int i)
{
    InputOrigin at{this, index(i)};
    // A chain without a cycle passes through each node at most once, so running out of hops means
    // a cycle and gives a null node.
    for (int hops = 0; hops <= graph->nodeCount(); ++hops) {
        const NodeInput& in = at.node->inputs[static_cast<size_t>(at.input)];
        if (in.source < 0)
            return at;
        Node* from = in.source < graph->nodeCount() ? graph->node(in.source) : nullptr;
        if (!from || in.value >= static_cast<uint32_t>(kMaxSlots))
            return {};
        const int32_t through = from->outputs[in.value].passThrough;
        if (through < 0)
            return at;
        if (through >= from->inputCount)
            return {};
        at = {from, through};
    }
    return {};
}

bool Node::hasFramebufferSource() const
{
    return inputs[inputCount - 3].source != -1;
}
