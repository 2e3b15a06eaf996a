// libFuzzer target: arbitrary bytes as a ProjectBlob through LoadProject and,
// when they load, a few frames of the graph they describe. The animation
// operators (pure computation) run as in the show; the drawing and text kinds
// keep the registry's do-nothing nodes, so no OpenGL is needed. Whatever the
// bytes, loading either succeeds or fails with a message, and a loaded graph
// evaluates without reading or writing outside its nodes (ASan, UBSan).
//
// Input: the blob itself (the embedded invitation is the seed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/project_fuzz_support.h"
#include "graph/clock.h"
#include "graph/node_graph.h"
#include "project/loader.h"
#include "project/operators.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (registerAnimationOperators(), true);
    (void)registered;

    // A copy of exactly the input's size, so a read past its end is caught.
    const std::vector<uint8_t> blob(data, data + size);
    NodeGraph graph;
    FixedClock clock;
    graph.clock = &clock;
    std::string error;
    if (!LoadProject(graph, blob, &error)) {
        if (error.empty())
            fuzzFinding("a refused project without a message");
        return 0;
    }
    evaluateFuzzFrames(graph, clock);
    return 0;
}
