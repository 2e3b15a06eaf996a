#include "show/fixed_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Frame k's place on the frame grid of a run from time 0, when the run
// starts on that grid (start = n / fps, as a run split by time starts);
// nothing for a start between two frames.
std::optional<double> gridFrame(double startSeconds, double fps, int64_t k)
{
    const double first = startSeconds * fps;
    const double nearest = std::round(first);
    if (!(std::abs(first - nearest) <= 1e-9 * std::max(1.0, nearest)))
        return std::nullopt;
    return nearest + static_cast<double>(k);
}

}  // namespace

double offlineFrameSeconds(double startSeconds, double fps, int64_t k)
{
    // On the grid the time is computed as a run from 0 computes it, so the
    // same frame of two runs gets the same clock to the last bit.
    const std::optional<double> n = gridFrame(startSeconds, fps, k);
    return n ? *n / fps : startSeconds + static_cast<double>(k) / fps;
}

uint32_t offlineClockFrames(double startSeconds, double fps, int64_t k)
{
    const double seconds = offlineFrameSeconds(startSeconds, fps, k);
    // Rounded as a double: llround would overflow long before the clamp.
    const double frames = std::round(seconds * kClockFramesPerSecond);
    if (!(frames > 0))
        return 0;
    if (frames >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

int64_t offlineFrameNumber(double startSeconds, double fps, int64_t k)
{
    return static_cast<int64_t>(std::llround(std::min(startSeconds * fps, 1e15))) + k;
}

double fixedClockFrames(const Options& options)
{
    if (options.frames)
        return static_cast<double>(*options.frames);
    return std::max(1.0, std::round(options.durationSeconds.value_or(0.0) * options.fps.value_or(kDefaultFps)));
}
