// The music's waveform as a time line draws it: the lowest and highest
// sample (over all channels) of each run of kSummaryFrames frames, made once
// from the decoded music, so drawing asks only for the extremes over a span
// of the played stream (the intro once, then the loop part again and again)
// and never touches the samples. The runs start afresh at the loop point, so
// the intro's and the loop part's own shapes stay apart.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/music_buffer.h"

inline constexpr int32_t kSummaryFrames = 256;

struct WaveExtremes {
    int16_t low = 0;
    int16_t high = 0;
    bool operator==(const WaveExtremes&) const = default;
};

class WaveformSummary {
public:
    WaveformSummary() = default;
    // Empty for music that is not playable.
    explicit WaveformSummary(const MusicBuffer& music);

    bool empty() const { return runs_.empty(); }
    int32_t introFrames() const { return introFrames_; }
    int32_t totalFrames() const { return totalFrames_; }

    // The extremes over played-stream frames [first, last): those of every
    // run that any of them falls in (so at most a run's length wider than
    // the span). A span longer than the loop part covers it all. {0, 0} for
    // an empty span or summary.
    WaveExtremes streamSpan(uint64_t first, uint64_t last) const;

private:
    // Over buffer frames [first, last), 0 <= first < last <= totalFrames.
    WaveExtremes bufferSpan(int32_t first, int32_t last) const;
    int32_t runOf(int32_t frame) const;

    std::vector<WaveExtremes> runs_;
    int32_t introFrames_ = 0;
    int32_t totalFrames_ = 0;
    int32_t introRuns_ = 0;
};
