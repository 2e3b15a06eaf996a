// What the project fuzzers share: how a finding ends the run (libFuzzer saves
// the input that led there), and the frames a loaded graph is evaluated at.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graph/clock.h"
#include "graph/node_graph.h"

[[noreturn]] inline void fuzzFinding(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "FUZZ: %s %s\n", what, detail.c_str());
    std::abort();
}

// Music positions of the frames evaluated, in sound frames: the start, inside
// the cycle, one cycle on, and a count near the 32-bit wrap.
inline void evaluateFuzzFrames(NodeGraph& graph, FixedClock& clock)
{
    for (uint32_t frames : {0u, 44100u * 40, 44100u * 128, 0xfffff000u}) {
        clock.set(frames);
        graph.evaluateFrame();
        ++graph.frameCounter;
    }
}
