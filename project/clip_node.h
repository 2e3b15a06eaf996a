// ClipNode: the show's keyed animation. Input 0 is the clip time, input 1 the
// loop length (time wraps into [0, L) when L > 0); each active clip evaluates
// its tracks with InterpolateTrack and sets, adds to or multiplies the
// outputs they name. Outputs nobody writes keep their last value. The node
// asks to run again in every frame. Evaluation allocates nothing: a track's
// values go through a fixed buffer of kMaxTrackComponents floats.
#pragma once
#include <array>
#include <cstdint>

#include "graph/growable_array.h"
#include "graph/node.h"
#include "project/clip_records.h"

// Component counts are stored as signed bytes, so a track has at most 127.
inline constexpr int kMaxTrackComponents = 127;
using TrackValues = std::array<float, kMaxTrackComponents>;

enum class Interpolation : int32_t { Step = 0, Linear = 1, CatmullRom = 2, Cosine = 3, Hermite = 4 };
enum class ClipBlend : int32_t { Set = 0, Add = 1, Multiply = 2 };

// The value of every component of `track` at `localTime` (relative to the
// clip start) for interpolation `kind`, written to out[0 .. componentCount-1]
// (at most kMaxTrackComponents). No keys gives zeros; one key gives its values;
// kinds 1..4 extrapolate beyond the keys; a kind outside 0..4 gives zeros once
// the track has three or more keys around the time.
void InterpolateTrack(const ClipTrack& track, int32_t kind, float localTime, TrackValues& out);

// The clip time seen by the clips: t wrapped into [0, L) when L > 0
// (t = -1, L = 128 gives 127), otherwise t unchanged.
float wrapClipTime(float t, float loopLength);

class ClipNode : public Node {
public:
    void run() override;

    GrowableArray<AnimationClip> clips;
};
