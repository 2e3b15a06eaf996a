// SDL's disk and dummy drivers have no sound clock of their own: they sleep
// whole milliseconds after each buffer and wake late, so by themselves they
// fall behind real time. The device holds each of their callbacks to a beat
// one buffer apart, counted from the restart, and stamps each buffer with its
// place on the beat. Checked on the stamps, not on how long anything took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave_out.h"

namespace {

using namespace std::chrono_literals;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Stamp {
    uint64_t callbacks;
    int64_t callbackNs;
};

class TimerDriverBeat : public testing::TestWithParam<const char*> {};

TEST_P(TimerDriverBeat, CallbacksStandOnTheBeatOfTheirBuffer)
{
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", GetParam(), 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", "/dev/null", 1), 0);
    ThreadQueue queue;  // outlives the device, which posts to it when it closes
    std::string error;
    std::unique_ptr<WaveOut> device = CreateSdlWaveOut(false, error);
    ASSERT_TRUE(device) << error;
    ASSERT_TRUE(device->open(PcmFormat{}, queue)) << device->error();
    ASSERT_EQ(GetParam(), device->driverName());

    // Two seconds of sound queued: every callback of the run takes some.
    std::vector<int16_t> samples(2 * 44100, 0);
    const WaveBlock blocks[2] = {{samples.data(), 44100}, {samples.data(), 44100}};
    ASSERT_TRUE(device->write(&blocks[0]));
    ASSERT_TRUE(device->write(&blocks[1]));
    device->restart();

    std::vector<Stamp> seen;
    const int64_t until = steadyNs() + 400'000'000;
    while (steadyNs() < until) {
        const WaveTiming t = device->timing();
        if (t.callbacks > 0 && (seen.empty() || seen.back().callbacks != t.callbacks)) {
            EXPECT_LE(t.callbackNs, steadyNs()) << "a buffer stamped before its deadline was taken early";
            seen.push_back({t.callbacks, t.callbackNs});
        }
        std::this_thread::sleep_for(200us);
    }
    const double periodNs = device->timing().bufferFrames * 1e9 / 44100.0;
    device->close();

    int onBeat = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].callbacks != seen[i - 1].callbacks + 1)
            continue;  // a callback came and went between two looks
        const int64_t step = seen[i].callbackNs - seen[i - 1].callbackNs;
        // One period to the nanosecond, or a fresh beat after a stall of
        // the whole machine (over 100 ms late).
        if (step > 100'000'000 + int64_t(periodNs))
            continue;
        EXPECT_NEAR(double(step), periodNs, 1.0) << "callback " << seen[i].callbacks;
        ++onBeat;
    }
    EXPECT_GE(onBeat, 10) << "too few callbacks seen to judge the beat";
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimerDriverBeat, testing::Values("disk", "dummy"));

}  // namespace
