// Small builders for clip records in tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "project/clip_records.h"

// Builds tracks and clips from nested braces, so that a test can state a whole record in one
// expression. makeTrack turns each row into a key, and makeClip appends finished tracks to a clip.
struct KeyRow {
    float time;
    std::vector<float> values;
    int8_t flags = 0;
};

inline ClipTrack makeTrack(int32_t firstOutput, int32_t componentCount, std::initializer_list<KeyRow> rows)
{
    ClipTrack track;
    track.firstOutput = firstOutput;
    track.componentCount = componentCount;
    // Row order becomes key order. Nothing is sorted or checked against componentCount, so the
    // caller supplies rows that match it.
    for (const KeyRow& row : rows) {
        ClipKey key;
        key.time = row.time;
        key.flags = row.flags;
        for (float v : row.values)
            key.values.append(v);
        track.keys.append(key);
    }
    return track;
}

inline AnimationClip makeClip(float start, float duration, int32_t interpolation, int32_t blend,
                              std::initializer_list<ClipTrack> tracks)
{
    AnimationClip clip;
    clip.start = start;
    clip.duration = duration;
    clip.interpolation = interpolation;
    clip.blend = blend;
    for (const ClipTrack& t : tracks)
        clip.tracks.append(t);
    return clip;
}
