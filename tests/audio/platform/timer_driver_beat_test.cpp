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

    // Twenty seconds of sound queued: every callback of the run takes some.
    std::vector<int16_t> samples(2 * 44100, 0);
    const WaveBlock block{samples.data(), 44100};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(device->write(&block));
    device->restart();
    const double periodNs = device->timing().bufferFrames * 1e9 / 44100.0;

    // Watches until enough pairs of back-to-back callbacks have been seen,
    // however slowly a busy machine runs them.
    constexpr int kPairsWanted = 10;
    int onBeat = 0;
    Stamp last{0, 0};
    const int64_t giveUp = steadyNs() + 15'000'000'000;
    while (onBeat < kPairsWanted && steadyNs() < giveUp) {
        const WaveTiming t = device->timing();
        if (t.callbacks > 0 && t.callbacks != last.callbacks) {
            EXPECT_LE(t.callbackNs, steadyNs()) << "a buffer stamped before its deadline was taken early";
            const int64_t step = t.callbackNs - last.callbackNs;
            // A callback may come and go between two looks; and after a stall
            // of the whole machine (over 100 ms late) the beat starts afresh.
            if (t.callbacks == last.callbacks + 1 && step <= 100'000'000 + int64_t(periodNs)) {
                // One period to the nanosecond.
                EXPECT_NEAR(double(step), periodNs, 1.0) << "callback " << t.callbacks;
                ++onBeat;
            }
            last = {t.callbacks, t.callbackNs};
        }
        std::this_thread::sleep_for(200us);
    }
    device->close();
    EXPECT_GE(onBeat, kPairsWanted) << "too few back-to-back callbacks seen to judge the beat";
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimerDriverBeat, testing::Values("disk", "dummy"));

}  // namespace
