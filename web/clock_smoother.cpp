#include "web/clock_smoother.h"

#include <algorithm>
#include <cmath>

void ClockSmoother::reset(double frames, double nowSeconds)
{
    position_ = std::max(0.0, frames);
    lastNow_ = nowSeconds;
}

double ClockSmoother::update(double reported, double limit, bool playing, double nowSeconds)
{
    const double elapsed = std::max(0.0, nowSeconds - lastNow_);
    lastNow_ = nowSeconds;
    if (!playing)
        return position_;

    const double predicted = position_ + elapsed * kFramesPerSecond;
    const double error = reported - predicted;
    double next;
    if (std::fabs(error) > kJumpFrames) {
        next = reported;  // a stall or a lost output: follow the sound at once
    } else {
        // Close the gap gradually, never faster than the slew allows.
        const double maxStep = kMaxSlew * elapsed * kFramesPerSecond;
        next = predicted + std::clamp(error * 0.1, -maxStep, maxStep);
    }
    next = std::min(next, limit);
    position_ = std::max(position_, next);
    return position_;
}

uint32_t ClockSmoother::framesPlayed() const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(position_)) & 0xffffffffu);
}
