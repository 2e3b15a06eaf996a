// CPU cost of one evaluateFrame: a graph shaped like the show (30 nodes whose
// operators do nothing) and synthetic chains and fan-ins of scalar nodes.
#include <benchmark/benchmark.h>

#include "graph/node_graph.h"

namespace {

constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
constexpr int32_t kFramebuffer = static_cast<int32_t>(ParamType::Framebuffer);
constexpr int32_t kTexture = static_cast<int32_t>(ParamType::Texture);

// A node that keeps itself running every frame, like clears, texts and clips.
class Busy : public Node {
    void run() override { forcedRun = true; }
};

Node* addNode(NodeGraph& g, int inputs, int outputs, bool busy = false)
{
    Node* n = busy ? new Busy : new Node;
    n->inputCount = inputs;
    n->outputCount = outputs;
    for (int i = 0; i < inputs; ++i)
        n->inputs[i] = {-1, 0, kFloat};
    g.append(n);
    return n;
}

void link(Node* n, int input, int32_t source, uint32_t output, int32_t type = kFloat)
{
    n->inputs[input] = {source, output, type};
}

// The show's shape: a clock feeding a clip node feeding scalar nodes, three
// forced draw chains, resource links into a root composite.
void buildShowShape(NodeGraph& g)
{
    addNode(g, 0, 1);                                   // 0: the clock
    Node* half = addNode(g, 2, 1);                      // 1
    link(half, 0, 0, 0);
    Node* clip = addNode(g, 2, 21, true);               // 2
    link(clip, 0, 1, 0);
    addNode(g, 4, 3);                                   // 3: a render target
    Node* clear = addNode(g, 7, 3, true);               // 4
    link(clear, 4, 3, 0, kFramebuffer);
    clear->outputs[0].passThrough = 4;
    int32_t prev = 4;
    for (int row = 0; row < 3; ++row) {                 // 5..7
        Node* text = addNode(g, 10, 3, true);
        link(text, 0, 2, 11 + row);
        link(text, 7, prev, 0, kFramebuffer);
        text->outputs[0].passThrough = 7;
        prev = g.nodeCount() - 1;
    }
    Node* scene = addNode(g, 21, 3);                    // 8
    for (int i = 0; i < 17; ++i)
        link(scene, 1 + i, 2, static_cast<uint32_t>(i));
    int32_t last = 8;
    while (g.nodeCount() < 29) {                        // 9..28 post chain
        Node* n = addNode(g, 4, 1);
        link(n, 0, last, 0, kTexture);
        last = g.nodeCount() - 1;
    }
    Node* root = addNode(g, 9, 3);                      // 29
    link(root, 1, last, 0, kTexture);
    link(root, 2, prev, 0, kTexture);
    g.rootIndex = 29;
}

void runFrames(benchmark::State& state, NodeGraph& g, int nodes)
{
    for (auto _ : state) {
        g.evaluateFrame();
        ++g.frameCounter;
    }
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ShowShapedFrame(benchmark::State& state)
{
    NodeGraph g;
    buildShowShape(g);
    runFrames(state, g, g.nodeCount());
}
BENCHMARK(BM_ShowShapedFrame);

// A clock at the head of a chain: every node sees a change every frame.
void BM_Chain(benchmark::State& state)
{
    NodeGraph g;
    const int n = static_cast<int>(state.range(0));
    addNode(g, 0, 1);
    for (int i = 1; i < n; ++i)
        link(addNode(g, 1, 1), 0, i - 1, 0);
    g.rootIndex = n - 1;
    runFrames(state, g, n);
}
BENCHMARK(BM_Chain)->Arg(1000)->Arg(10000);

// Constant leaves feeding a busy root through float links; a node has room
// for 1024 inputs, so beyond that the leaves feed collectors of 1000 each.
void BM_FanIn(benchmark::State& state)
{
    NodeGraph g;
    const int n = static_cast<int>(state.range(0));
    const int leaves = n <= 1001 ? n - 1 : n - 1 - (n - 1 + 1000) / 1001;
    const int collectors = n - 1 - leaves;
    Node* root = addNode(g, collectors ? collectors : leaves, 1, true);
    for (int c = 0; c < collectors; ++c) {
        addNode(g, 0, 1);
        link(root, c, g.nodeCount() - 1, 0);
    }
    for (int i = 0; i < leaves; ++i) {
        Node* collector = collectors ? g.node(1 + i % collectors) : root;
        const int slot = collectors ? collector->inputCount++ : i;
        addNode(g, 1, 1);
        link(collector, slot, g.nodeCount() - 1, 0);
    }
    g.rootIndex = 0;
    runFrames(state, g, g.nodeCount());
}
BENCHMARK(BM_FanIn)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
