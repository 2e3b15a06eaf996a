/*
 * Turns the clock's frame count into seconds, then a tempo row, and samples one timeline track per
 * output there; without a timeline the outputs stay untouched, and without a clock frame 0 counts.
 */
#include "project/sync_node.h"

#include <algorithm>

#include "graph/node_graph.h"

double musicSecondsAt(uint32_t clockFrames)
{
    return double(clockFrames) / (2.0 * kGraphFramesPerUnit);
}

void SyncNode::run()
{
    if (!timeline)
        return;
    const uint32_t frames = graph && graph->clock ? graph->clock->framesPlayed() : 0;
    const double row = timeline->tempo.rowAt(musicSecondsAt(frames));
    const int n = std::min(outputCount, static_cast<int32_t>(tracks.size()));
    for (int j = 0; j < n; ++j)
        setOutputFloat(j, static_cast<float>(timeline->tracks[tracks[static_cast<size_t>(j)]].valueAt(row)));
}
