/*
 * Reduces playable music once, in the constructor, to low and high pairs, the intro's runs first
 * and the loop part's after them in one vector. streamSpan turns a span of the repeating stream
 * into buffer ranges, and bufferSpan merges the pairs of the runs these touch, found through
 * runOf. Unplayable music leaves the vector empty, and streamSpan returns early on that.
 */
#include "audio/waveform_summary.h"

#include <algorithm>

WaveformSummary::WaveformSummary(const MusicBuffer& music)
{
    if (!isPlayable(music))
        return;
    introFrames_ = music.introFrames;
    totalFrames_ = music.totalFrames;
    // Rounded up to count a short last run: 600 intro frames make 3 runs, the last of 88 frames.
    introRuns_ = (introFrames_ + kSummaryFrames - 1) / kSummaryFrames;
    const int32_t loopRuns = (totalFrames_ - introFrames_ + kSummaryFrames - 1) / kSummaryFrames;
    runs_.reserve(size_t(introRuns_ + loopRuns));
    const size_t channels = size_t(music.channelCount);
    auto summarise = [&](int32_t first, int32_t last) {
        const auto [low, high] =
            std::minmax_element(music.samples.begin() + ptrdiff_t(size_t(first) * channels),
                                music.samples.begin() + ptrdiff_t(size_t(last) * channels));
        runs_.push_back({*low, *high});
    };
    for (int32_t f = 0; f < introFrames_; f += kSummaryFrames)
        summarise(f, std::min(f + kSummaryFrames, introFrames_));
    for (int32_t f = introFrames_; f < totalFrames_; f += kSummaryFrames)
        summarise(f, std::min(f + kSummaryFrames, totalFrames_));
}

int32_t WaveformSummary::runOf(int32_t frame) const
{
    if (frame < introFrames_)
        return frame / kSummaryFrames;
    return introRuns_ + (frame - introFrames_) / kSummaryFrames;
}

WaveExtremes WaveformSummary::bufferSpan(int32_t first, int32_t last) const
{
    const auto begin = runs_.begin() + runOf(first);
    // `last` is exclusive, so the run of the frame before it is the last one included.
    const auto end = runs_.begin() + runOf(last - 1) + 1;
    WaveExtremes out{begin->low, begin->high};
    for (auto r = begin; r != end; ++r) {
        out.low = std::min(out.low, r->low);
        out.high = std::max(out.high, r->high);
    }
    return out;
}

WaveExtremes WaveformSummary::streamSpan(uint64_t first, uint64_t last) const
{
    if (empty() || last <= first)
        return {};
    const uint64_t loopFrames = uint64_t(totalFrames_ - introFrames_);
    // The buffer frames the span plays, at most the intro's part and one
    // whole loop (a longer span repeats it).
    auto bufferFrame = [&](uint64_t stream) -> int32_t {
        if (stream < uint64_t(totalFrames_))
            return int32_t(stream);
        return introFrames_ + int32_t((stream - uint64_t(introFrames_)) % loopFrames);
    };
    // Starts inverted so the first range taken replaces both values; starting from zeros would
    // force 0 into the result.
    WaveExtremes out{INT16_MAX, INT16_MIN};
    auto take = [&](int32_t a, int32_t b) {
        const WaveExtremes e = bufferSpan(a, b);
        out.low = std::min(out.low, e.low);
        out.high = std::max(out.high, e.high);
    };
    if (first < uint64_t(introFrames_)) {
        const uint64_t introEnd = std::min<uint64_t>(last, uint64_t(introFrames_));
        take(int32_t(first), int32_t(introEnd));
        first = introEnd;
        if (first >= last)
            return out;
    }
    // Must precede the wrap below, where a span of over one loop could map to a < b and miss
    // frames.
    if (last - first >= loopFrames) {
        take(introFrames_, totalFrames_);
        return out;
    }
    const int32_t a = bufferFrame(first);
    const int32_t b = bufferFrame(last - 1) + 1;
    if (a < b) {
        take(a, b);
    } else {
        // Wraps from the loop's end to its start.
        take(a, totalFrames_);
        // With 600 intro frames of 1600, stream 1500 to 1700 takes 1500 to 1600, then 600 to 700.
        take(introFrames_, b);
    }
    return out;
}
