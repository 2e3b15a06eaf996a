#include "graph/node_graph.h"

namespace {

bool isResource(int32_t type)
{
    switch (static_cast<ParamType>(type)) {
    case ParamType::Texture:
    case ParamType::Image:
    case ParamType::StorageBuffer:
    case ParamType::Framebuffer:
        return true;
    default:
        return false;
    }
}

// Records v in lastSeen when it differs; floats compare as numbers, so +0 and
// -0 are equal and NaN always counts as a change.
bool recordChange(Node& node, int i, uint32_t v)
{
    uint32_t& seen = node.lastSeen[i];
    bool same = node.inputs[i].type == static_cast<int32_t>(ParamType::Float)
                    ? wordToFloat(v) == wordToFloat(seen)
                    : v == seen;
    if (same)
        return false;
    seen = v;
    return true;
}

}  // namespace

NodeGraph::~NodeGraph()
{
    deleteNodes();
    for (GrowableArray<int32_t>* list : programUniforms)
        delete list;
}

void NodeGraph::deleteNodes()
{
    for (Node* n : nodes)
        delete n;
    nodes.reset();
}

int32_t NodeGraph::append(Node* node)
{
    if (node)
        node->graph = this;
    nodes.append(node);
    return nodeCount() - 1;
}

void NodeGraph::evaluateFrame()
{
    for (Node* n : nodes) {
        if (n) {
            n->evaluated = false;
            n->visiting = false;
        }
    }
    // Operators may not add nodes, but the bound is re-read as written.
    for (int32_t i = 0; i < nodeCount(); ++i) {
        Node* n = node(i);
        if (n && !n->evaluated && n->forcedRun)
            evaluateNode(i);
    }
    if (rootIndex >= nodeCount() || rootIndex < 0)
        rootIndex = -1;
    if (rootIndex != -1)
        evaluateNode(rootIndex);
}

void NodeGraph::evaluateNode(int32_t index)
{
    Node* n = node(index);
    if (!n || n->visiting)
        return;
    n->visiting = true;
    bool changed = false;

    for (int i = 0; i < n->inputCount; ++i) {
        const NodeInput& in = n->inputs[i];
        if (in.source >= 0) {
            Node* source = node(in.source);
            if (source && !source->evaluated)
                evaluateNode(in.source);
            if (source && isResource(in.type) && source->lastRunFrame == frameCounter)
                changed = true;
        }
        // Tested once its source is pulled: the value this run would read. A
        // test before the pull would see a change one frame late, and a frame
        // after a seek or an edit while paused would show the old values.
        if (recordChange(*n, i, *n->resolveInput(i)))
            changed = true;
    }
    if (n->forcedRun || n->inputCount == 0)
        changed = true;

    if (changed) {
        // Complete the chain: whatever feeds a pass-through input and has not
        // run this frame runs first, so a chain of draws into one framebuffer
        // is redrawn in order.
        for (int j = 0; j < n->outputCount; ++j) {
            int32_t p = n->outputs[j].passThrough;
            if (p == -1)
                continue;
            const NodeInput& in = n->inputs[p];
            if (in.source < 0)
                continue;
            Node* source = node(in.source);
            if (source && source->lastRunFrame != frameCounter) {
                source->forcedRun = true;
                evaluateNode(in.source);
            }
        }
        n->forcedRun = false;
        if (runObserver)
            runObserver->beforeRun(index);
        n->run();
        if (runObserver)
            runObserver->afterRun(index);
        n->lastRunFrame = frameCounter;
    }

    n->visiting = false;
    n->evaluated = true;
    applyPassThroughs(*n);
}

void applyPassThroughs(Node& node)
{
    for (int j = 0; j < node.outputCount; ++j) {
        int32_t p = node.outputs[j].passThrough;
        if (p != -1)
            node.outputs[j].value = *node.resolveInput(p);
    }
}
