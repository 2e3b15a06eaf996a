// The keyed animation a ClipNode owns: clips, each with tracks, each with
// keys, each with one value per component. The loader fills them once; the
// clip evaluation reads them every frame. Plain records: copying one copies
// its nested list deeply (GrowableArray's copy), so no two records share one.
// No behaviour lives here; interpolation is in project/clip_node.h.
#pragma once
#include <cstdint>

#include "graph/growable_array.h"

struct ClipKey {
    float time = 0.0f;  // relative to the clip's start
    int8_t flags = 0;   // tangent flags, read only by interpolation kind 4
    GrowableArray<float> values;  // one per component of the track
};

struct ClipTrack {
    int32_t firstOutput = 0;     // first ClipNode output the track writes
    int32_t componentCount = 0;  // outputs written, and values per key
    GrowableArray<ClipKey> keys;  // in ascending time
};

struct AnimationClip {
    float start = 0.0f;
    float duration = 0.0f;  // active while start <= t < start + duration
    int32_t interpolation = 0;  // 0 step, 1 linear, 2 Catmull-Rom, 3 cosine, 4 Hermite
    int32_t blend = 0;          // 0 set, 1 add, 2 multiply
    GrowableArray<ClipTrack> tracks;
};
