// Shrinks the show's 1920 x 810 targets for tests: every unlinked int size
// constant of 1920 or 810 becomes the given size (nothing else in the show is
// an int 1920 or 810), so a frame on llvmpipe costs milliseconds, not a
// second. Returns how many inputs changed.
#pragma once
#include "graph/node_graph.h"

inline int shrinkShowTargets(NodeGraph& graph, int32_t width, int32_t height)
{
    int changed = 0;
    for (int32_t n = 0; n < graph.nodeCount(); ++n) {
        Node* node = graph.node(n);
        for (int i = 0; node != nullptr && i < node->inputCount; ++i) {
            NodeInput& in = node->inputs[size_t(i)];
            if (in.source >= 0 || in.type != int32_t(ParamType::Int))
                continue;
            if (wordToInt(in.value) == 1920) {
                in.value = intToWord(width);
                ++changed;
            } else if (wordToInt(in.value) == 810) {
                in.value = intToWord(height);
                ++changed;
            }
        }
    }
    return changed;
}
