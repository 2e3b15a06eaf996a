// The browser's smoothed music clock against reports that step, jitter,
// drift, stall and jump.
#include "web/clock_smoother.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kRate = ClockSmoother::kFramesPerSecond;
constexpr double kFrame = 1.0 / 60.0;  // one picture

TEST(ClockSmoother, RunsEvenlyBetweenSteppedReports)
{
    ClockSmoother clock;
    clock.reset(0.0, 0.0);
    double previous = 0.0;
    for (int i = 1; i <= 600; ++i) {
        const double now = i * kFrame;
        // The output reports in 128-frame quanta, plus a little jitter.
        const double truth = now * kRate;
        const double reported = std::floor(truth / 128.0) * 128.0 + ((i % 3) - 1) * 40.0;
        const double p = clock.update(reported, truth + 2048.0, true, now);
        EXPECT_GE(p, previous) << "backwards at picture " << i;
        if (i > 60) {
            EXPECT_NEAR(p, truth, 256.0) << "picture " << i;
            EXPECT_NEAR(p - previous, kFrame * kRate, kFrame * kRate * ClockSmoother::kMaxSlew + 1e-6) << i;
        }
        previous = p;
    }
}

TEST(ClockSmoother, SlewsBackWhenDrifting)
{
    struct Case {
        double reportRate;  // the sound's rate against the frame timer
    };
    for (Case c : {Case{1.02}, Case{0.98}}) {
        ClockSmoother clock;
        clock.reset(0.0, 0.0);
        double p = 0.0;
        for (int i = 1; i <= 1200; ++i) {
            const double now = i * kFrame;
            p = clock.update(now * kRate * c.reportRate, 1e12, true, now);
        }
        EXPECT_NEAR(p, 20.0 * kRate * c.reportRate, 0.01 * kRate) << c.reportRate;
    }
}

TEST(ClockSmoother, NeverPassesTheRenderedLimitNorGoesBack)
{
    ClockSmoother clock;
    clock.reset(10000.0, 0.0);
    // The sound stalls: reports and the limit stand still.
    double p = 0.0;
    for (int i = 1; i <= 30; ++i)
        p = clock.update(10000.0, 10100.0, true, i * kFrame);
    EXPECT_LE(p, 10100.0);
    EXPECT_GE(p, 10000.0);
    // A report behind the position (jitter) does not move it back.
    const double before = p;
    EXPECT_GE(clock.update(9900.0, 10100.0, true, 31 * kFrame), before);
}

TEST(ClockSmoother, JumpsWhenFarOffHoldsWhilePausedAndResets)
{
    ClockSmoother clock;
    clock.reset(0.0, 0.0);
    EXPECT_NEAR(clock.update(kRate, 1e12, true, kFrame), kRate, 1.0);  // a second ahead: jump
    const double held = clock.update(5 * kRate, 1e12, false, 2 * kFrame);
    EXPECT_EQ(clock.update(6 * kRate, 1e12, false, 3 * kFrame), held);  // paused: held
    clock.reset(30 * kRate, 4 * kFrame);  // a seek sets the position outright
    EXPECT_EQ(clock.position(), 30 * kRate);
    EXPECT_EQ(clock.framesPlayed(), static_cast<uint32_t>(30 * kRate));
    // Playing on from there, then a seek backwards: the position goes back
    // (the one way it does) and runs on from the new place, not from the
    // highest position it had reached.
    const double ahead = clock.update(30 * kRate + kRate / 60, 1e12, true, 5 * kFrame);
    EXPECT_GT(ahead, 30 * kRate);
    clock.reset(10 * kRate, 6 * kFrame);
    EXPECT_EQ(clock.position(), 10 * kRate);
    EXPECT_EQ(clock.framesPlayed(), static_cast<uint32_t>(10 * kRate));
    const double after = clock.update(10 * kRate + kRate / 60, 1e12, true, 7 * kFrame);
    EXPECT_NEAR(after, 10 * kRate + kRate / 60, 1.0);
}

TEST(ClockSmoother, FramesPlayedWrapsLikeTheNativeClock)
{
    ClockSmoother clock;
    clock.reset(4294967296.0 + 5.0, 0.0);
    EXPECT_EQ(clock.framesPlayed(), 5u);
}

}  // namespace
