// ClockSmoother: the browser show's clock, made from the audio context's
// reports of the music position. Those reports come in steps (the output's
// timestamp moves by whole render quanta) and with jitter, but the picture
// wants a position that moves evenly. Like an interpolated native audio
// clock, the smoothed position
//  - runs on the frame timer at the nominal rate between reports,
//  - is slewed toward the reports when it drifts (at most 5 % faster or
//    slower), and jumps only when it is more than a quarter second off,
//  - never goes backwards while playing,
//  - never passes the position the audio context has already rendered (the
//    limit), so the picture is never ahead of sound that exists.
// A pause holds the position; a seek or restart sets it outright.
// Plain arithmetic: no browser, no GL.
#pragma once
#include <cstdint>

#include "graph/clock.h"

class ClockSmoother final : public Clock {
public:
    static constexpr double kFramesPerSecond = 44100.0;
    static constexpr double kJumpFrames = 0.25 * kFramesPerSecond;  // farther off: jump
    static constexpr double kMaxSlew = 0.05;                        // rate deviation when slewing

    // Sets the position outright (start, seek, resume after a pause).
    void reset(double frames, double nowSeconds);

    // One update per picture, after reset(): `reported` is the position
    // being heard now, `limit` the position already rendered by the audio
    // context, `playing` false while paused. Returns the smoothed position.
    double update(double reported, double limit, bool playing, double nowSeconds);

    double position() const { return position_; }
    // The graph's view: whole frames, wrapping like the native clock.
    uint32_t framesPlayed() const override;

private:
    double position_ = 0.0;
    double lastNow_ = 0.0;
};
