// A ClipNode's keyed tracks as curves over show time, as the player plays
// them: each value comes from the clip evaluation's own InterpolateTrack on
// the clip's keys, so the curve drawn is the curve that plays. The clip time
// a ClipNode reads is whatever its input 0 carries; clipClockOf follows that
// link through what the editor can know without running the graph (a
// constant, the TimeNode, a sum or product with a constant, a GroupNode's
// pass-through) to an affine map from show seconds.
#pragma once
#include <cstdint>
#include <optional>

#include "project/project_description.h"

// clip time = wrap(scale x show seconds + offset) into [0, loop) when loop > 0
// (the node's input 1), as the node wraps it.
struct ClipClock {
    double scale = 1.0;
    double offset = 0.0;
    float loop = 0.0f;

    float clipTimeAt(double seconds) const;
    // The show seconds of clip time `t` in the first pass (before any wrap);
    // nullopt when the clip time stands still.
    std::optional<double> secondsOf(double clipTime) const;
};

// nullopt when input 0's source is none of those above (the curves are then
// drawn over clip time itself).
std::optional<ClipClock> clipClockOf(const ProjectDesc& project, int32_t clipNode);

// Component `component` of `track` at clip time `clipTime`, as the node
// computes it for `clip`; nullopt while the clip is not active then (before
// its start or from its end on).
std::optional<float> trackValueAt(const ClipDesc& clip, const TrackDesc& track, int32_t component, float clipTime);
