#include <gtest/gtest.h>

#include "audio/audio_clock.h"
#include "unit/audio/fake_wave_out.h"

namespace {

TEST(AudioClock, ReadsZeroWithoutADevice)
{
    EXPECT_EQ(AudioClock().framesPlayed(), 0u);
    std::atomic<WaveOut*> none{nullptr};
    EXPECT_EQ(AudioClock(&none, 0).framesPlayed(), 0u);
    EXPECT_EQ(AudioClock(&none, -500).framesPlayed(), 0u);
}

TEST(AudioClock, ReportsThePositionShiftedByTheOffset)
{
    FakeWaveOut fake;
    std::atomic<WaveOut*> device{&fake};
    const struct {
        uint64_t position;
        int offsetMs;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0},
        {44100, 0, 44100},
        {44100, 100, 39690},               // shown 100 ms later
        {44100, -100, 48510},              // shown 100 ms earlier
        {1000, 100, 0},                    // never below 0
        {(uint64_t(1) << 32) + 5, 0, 5},   // wraps like a 32-bit count
    };
    for (const auto& c : cases) {
        fake.setPosition(c.position);
        EXPECT_EQ(AudioClock(&device, c.offsetMs).framesPlayed(), c.expected)
            << c.position << " frames, " << c.offsetMs << " ms";
    }
}

TEST(AudioClock, GivesGraphTimeTwoUnitsPerSecondOfSound)
{
    FakeWaveOut fake;
    std::atomic<WaveOut*> device{&fake};
    AudioClock clock(&device, 0);
    fake.setPosition(3 * 44100);
    EXPECT_FLOAT_EQ(graphTimeFromFrames(clock.framesPlayed()), 6.0f);
}

}  // namespace
