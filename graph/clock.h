// The show's clock as the graph sees it: a count of sound frames played.
// The graph reads time only through this interface, so tests and the offline
// capture can drive it; the music player provides the real one.
#pragma once
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Frames the output has played since playback was set up (wraps at 2^32).
    virtual uint32_t framesPlayed() const = 0;
};

// Graph time advances by 2.0 per second of sound at 44100 frames per second.
inline constexpr double kGraphFramesPerUnit = 22050.0;

// The count goes through a 32-bit float first, then a double-precision division.
inline float graphTimeFromFrames(uint32_t frames)
{
    return static_cast<float>(static_cast<double>(static_cast<float>(frames)) / kGraphFramesPerUnit);
}

// The show's last frame: the latest count whose graph time is before
// `endTime` (the frame loop ends at the first that is not). 0 when even
// the first is not; the clock's last count when every one is.
inline uint32_t lastFrameBefore(float endTime)
{
    if (!(graphTimeFromFrames(0) < endTime))
        return 0;
    uint32_t before = 0, notBefore = UINT32_MAX;
    if (graphTimeFromFrames(notBefore) < endTime)
        return notBefore;
    // Graph time never falls as the count rises.
    while (notBefore - before > 1) {
        const uint32_t middle = before + (notBefore - before) / 2;
        if (graphTimeFromFrames(middle) < endTime)
            before = middle;
        else
            notBefore = middle;
    }
    return before;
}

// A clock that reports whatever it is told; used by tests, --inspect and capture.
class FixedClock final : public Clock {
public:
    explicit FixedClock(uint32_t frames = 0) : frames_(frames) {}
    void set(uint32_t frames) { frames_ = frames; }
    uint32_t framesPlayed() const override { return frames_; }

private:
    uint32_t frames_;
};
