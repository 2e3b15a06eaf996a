// SyncNode: sync tracks as float outputs. Output j is the value of track
// tracks[j] of the show's SyncTimeline at the music's row (the clock's
// seconds x the tempo's rows per second), evaluated in double precision and
// stored as a float. It has no inputs, so it runs in every frame it is
// pulled; the timeline is shared with whatever edits the keys (the live
// show's editor connection), so an edit shows in the next frame.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/node.h"
#include "sync/sync_timeline.h"

// The music's seconds at a count of the show's clock.
double musicSecondsAt(uint32_t clockFrames);

class SyncNode : public Node {
public:
    void run() override;

    std::shared_ptr<const SyncTimeline> timeline;
    std::vector<uint32_t> tracks;  // per output, an index into timeline->tracks
};
