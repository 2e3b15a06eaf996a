#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "audio/audio_clock.h"
#include "audio/music_buffer.h"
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

// 2^31 frames is 48695.49 s: a count held signed anywhere would turn
// negative there. The clock, seeked on either side and played across it,
// counts on as the 32-bit count the graph reads, and graph time keeps rising.
TEST(AudioClock, CountsOnAcrossTwoToTheThirtyOneFrames)
{
    FakeWaveOut fake;
    std::atomic<WaveOut*> device{&fake};
    AudioClock clock(&device, 0);
    const uint64_t edge = uint64_t(1) << 31;
    float lastGraphTime = 0.0f;
    for (double seconds : {48694.0, 48695.0, 48696.0, 49000.0}) {
        SCOPED_TRACE(seconds);
        const uint64_t target = showFrameAt(seconds);
        EXPECT_EQ(target, uint64_t(std::llround(seconds * 44100.0)));
        clock.seekTo(target);
        for (uint64_t played : {uint64_t(0), uint64_t(22050), uint64_t(44100)}) {
            fake.setPosition(played);
            const uint32_t frames = clock.framesPlayed();
            EXPECT_EQ(frames, uint32_t(target + played));
            EXPECT_EQ(clock.position(), double(target + played));
            const float graphTime = graphTimeFromFrames(frames);
            EXPECT_GE(graphTime, lastGraphTime) << (target + played >= edge ? "past" : "before") << " 2^31";
            EXPECT_LT(graphTime, 99999.0f) << "inside the invitation's end";
            lastGraphTime = graphTime;
        }
    }
}

// The steady time as the tests script it.
std::atomic<int64_t> nowNs{0};
int64_t scriptedNow() { return nowNs.load(); }

constexpr uint32_t kBuffer = 1024;
constexpr uint32_t kLatency = 2048;
constexpr int64_t kMs = 1'000'000;
constexpr double kFramesPerMs = 44.1;

int64_t bufferNs(double pace)
{
    return int64_t(std::llround(kBuffer / 44100.0 * 1e9 / pace));
}

// A device that takes one buffer per callback, `pace` times real time, and a
// clock read every millisecond. Every reading is checked against the rules
// that always hold: never back, never past what was handed minus latency.
struct ScriptedDevice {
    FakeWaveOut fake;
    std::atomic<WaveOut*> handle{&fake};
    AudioClock clock{&handle, 0, nullptr, scriptedNow};
    double pace = 1.0;
    int64_t nextCallbackNs = 0;
    bool calling = true;  // callbacks come (false: a stalled driver)
    // How late the driver's thread wakes for the next callback, which it
    // stamps when it comes (none: on time, and stamped when due).
    std::function<int64_t()> lateness;
    int64_t late = 0;
    double last = 0.0;
    std::vector<double> readings;

    explicit ScriptedDevice(int64_t startNs)
    {
        nowNs = startNs;
        fake.setBuffer(kBuffer, kLatency);
        fake.setRunning(true, startNs);
        nextCallbackNs = startNs;
    }
    // Runs the script for `ms` milliseconds of steady time.
    void run(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            nowNs += kMs;
            while (calling && nextCallbackNs + late <= nowNs) {
                fake.callback(kBuffer, nextCallbackNs + late);
                nextCallbackNs += bufferNs(pace);
                late = lateness ? lateness() : 0;
            }
            const double v = clock.position();
            ASSERT_GE(v, last) << "went back at " << nowNs << " ns";
            const WaveTiming t = fake.timing();
            ASSERT_LE(v, std::max(0.0, double(t.framesAfter) - kLatency) + 1e-6) << "ran past the handed sound";
            last = v;
            readings.push_back(v);
        }
    }
    // The line the callbacks draw: frames before the last one, minus
    // latency, plus the time since it.
    double line() const
    {
        const WaveTiming t = fake.timing();
        const double since = double(nowNs.load() - t.callbackNs) * 44100 / 1e9;
        return std::min(double(t.framesBefore) - kLatency + since, double(t.framesAfter) - kLatency);
    }
};

TEST(AudioClock, RunsSmoothlyBetweenCallbacksOfADeviceThatKeepsTime)
{
    ScriptedDevice d(1'000'000'000);
    ASSERT_NO_FATAL_FAILURE(d.run(2000));
    // Once it has played more than the latency, every millisecond adds
    // 44.1 frames, where the device alone would move in steps of 1024.
    for (size_t i = 200; i < d.readings.size(); ++i)
        ASSERT_NEAR(d.readings[i] - d.readings[i - 1], kFramesPerMs, 0.5) << "reading " << i;
    EXPECT_NEAR(d.readings.back(), d.line(), 2.0);
}

TEST(AudioClock, StopsAtTheHandedSoundWhenCallbacksStall)
{
    ScriptedDevice d(2'000'000'000);
    ASSERT_NO_FATAL_FAILURE(d.run(500));
    d.calling = false;
    ASSERT_NO_FATAL_FAILURE(d.run(200));  // ASSERTs inside: never past framesAfter − latency
    const WaveTiming t = d.fake.timing();
    EXPECT_DOUBLE_EQ(d.readings.back(), double(t.framesAfter) - kLatency) << "stands at the bound";
    // Callbacks come back (late): the clock moves on from where it stood,
    // without a jump.
    d.calling = true;
    d.nextCallbackNs = nowNs + kMs;
    const size_t before = d.readings.size();
    ASSERT_NO_FATAL_FAILURE(d.run(300));
    for (size_t i = before; i < d.readings.size(); ++i)
        EXPECT_LE(d.readings[i] - d.readings[i - 1], kFramesPerMs * (1 + AudioClock::kMaxSlew) + 1e-6);
}

TEST(AudioClock, SlewsTowardsADeviceThatDriftsInsteadOfJumping)
{
    // A device that runs fast pulls the clock along within the slew bound
    // of its pace, never in jumps. One that runs slow holds it back: the
    // clock may then wait at the handed sound for the late callback (a flat
    // step), but it never jumps either. Both keep the device's pace and stay
    // within a buffer of its line.
    for (double pace : {0.97, 0.99, 1.0, 1.01, 1.03}) {
        SCOPED_TRACE(pace);
        const double lo = std::min(1.0, pace) * kFramesPerMs * (1 - AudioClock::kMaxSlew) - 1e-6;
        const double hi = std::max(1.0, pace) * kFramesPerMs * (1 + AudioClock::kMaxSlew) + 1e-6;
        ScriptedDevice d(3'000'000'000);
        d.pace = pace;
        ASSERT_NO_FATAL_FAILURE(d.run(3000));
        int slow = 0, fast = 0;
        for (size_t i = 300; i < d.readings.size(); ++i) {
            const double step = d.readings[i] - d.readings[i - 1];
            slow += step < lo;
            fast += step > hi;
        }
        EXPECT_EQ(fast, 0);
        if (pace >= 1.0) {
            EXPECT_EQ(slow, 0);
        }
        const double rate = (d.readings.back() - d.readings[1000]) / (2000 * kFramesPerMs);
        EXPECT_NEAR(rate, pace, 0.002);
        EXPECT_LT(std::abs(d.readings.back() - d.line()), double(kBuffer));
    }
}

TEST(AudioClock, MakesUpTheWaitForALateCallbackWithoutJumping)
{
    // One callback comes 1 to 2 ms late (it shows at the first reading 1 ms
    // after its due time), the next on time again. The clock waits at the
    // handed sound meanwhile (it may not pass it), then runs faster within
    // its slew bound until it is back within one buffer of the handed sound
    // minus latency, the device's band, where it stays. A device that keeps
    // a beat stamps the late buffer with its due time: the clock knows of
    // the lag as soon as it is freed and makes it up at the bound, before the
    // next callback. A driver's own thread stamps it when it came: the lag
    // shows only at the next callback, as any unevenness of the callbacks
    // does, and is eased out over a second. Never ahead of the callbacks'
    // line either.
    constexpr double kTolerance = 4.0;  // frames: rounding and the pace estimate
    constexpr int64_t kLate = kMs;
    for (bool stampedWhenDue : {false, true}) {
        SCOPED_TRACE(stampedWhenDue ? "stamped when due" : "stamped when it came");
        ScriptedDevice d(8'000'000'000);
        ASSERT_NO_FATAL_FAILURE(d.run(1000));
        const int64_t due = d.nextCallbackNs;
        d.calling = false;
        while (nowNs < due + kLate)
            ASSERT_NO_FATAL_FAILURE(d.run(1));
        // It came half a millisecond after the reading that found the clock
        // waiting for it.
        d.fake.callback(kBuffer, stampedWhenDue ? due : nowNs.load() + kMs / 2);
        d.nextCallbackNs = due + bufferNs(1.0);
        d.calling = true;
        const int64_t backBy =
            d.nextCallbackNs + (stampedWhenDue ? 0 : int64_t(4 * AudioClock::kSlewSeconds * 1e9));
        while (nowNs < backBy + 500 * kMs) {
            const double before = d.readings.back();
            ASSERT_NO_FATAL_FAILURE(d.run(1));
            ASSERT_LE(d.readings.back() - before, kFramesPerMs * (1 + AudioClock::kMaxSlew) + 0.01) << "jumped";
            // Having waited, it goes on from the callback that freed it, not
            // from the reading that found it waiting.
            ASSERT_LE(d.readings.back(), d.line() + kTolerance) << "ahead of the callbacks' line";
            const WaveTiming t = d.fake.timing();
            if (nowNs >= backBy) {
                ASSERT_GE(d.readings.back(), double(t.framesBefore) - kLatency - kTolerance)
                    << "more than a buffer behind the device " << (nowNs - backBy) / kMs << " ms after it was due back";
            }
        }
    }
}

TEST(AudioClock, EasesOutTheUnevennessOfADriversCallbacks)
{
    // A real driver's thread wakes a little late for each callback (here
    // 0.5 ms on average, now and then 3 ms) and stamps it when it comes. The
    // clock must not follow that unevenness step by step: a millisecond of
    // steady time moves it a millisecond within 50 microseconds for 99
    // readings in 100 (about 13 here; chasing each callback at the slew
    // bound strays about 400). Only a wait at the handed sound (the 3 ms
    // cases) may show, as a flat step.
    std::mt19937 random(7);
    std::exponential_distribution<double> wake(1.0 / (0.5 * kMs));
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    ScriptedDevice d(9'000'000'000);
    d.lateness = [&] { return int64_t(wake(random)) + (chance(random) < 0.02 ? 3 * kMs : 0); };
    ASSERT_NO_FATAL_FAILURE(d.run(10000));
    std::vector<double> strays;
    for (size_t i = 2000; i < d.readings.size(); ++i)
        strays.push_back(std::abs(d.readings[i] - d.readings[i - 1] - kFramesPerMs) / kFramesPerMs);
    std::sort(strays.begin(), strays.end());
    EXPECT_LT(strays[strays.size() * 99 / 100], 0.05) << "ms: the 99th percentile of a step's stray";
    EXPECT_NEAR((d.readings.back() - d.readings[2000]) / ((d.readings.size() - 2001) * kFramesPerMs), 1.0, 0.002);
}

TEST(AudioClock, TakesThePaceOfADeviceFarFromItsNominalRate)
{
    // A device that takes sound at 0.9 or 1.1 of 44100 frames per second
    // (SDL's dummy driver on a busy machine falls that far behind). Once its
    // pace is measured, the clock runs at it: it neither waits at the handed
    // sound for every late callback nor slews against the device, so each
    // millisecond moves it the same amount. Never back and never past the
    // handed sound are checked at every reading.
    for (double pace : {0.9, 1.1}) {
        SCOPED_TRACE(pace);
        ScriptedDevice d(7'000'000'000);
        d.pace = pace;
        ASSERT_NO_FATAL_FAILURE(d.run(5000));
        const double expected = pace * kFramesPerMs;
        for (size_t i = 3000; i < d.readings.size(); ++i)
            ASSERT_NEAR(d.readings[i] - d.readings[i - 1], expected, 0.02 * expected) << "reading " << i;
        EXPECT_LT(std::abs(d.readings.back() - d.line()), double(kBuffer));
    }
}

TEST(AudioClock, MakesUpALargeLagAtOnce)
{
    ScriptedDevice d(4'000'000'000);
    ASSERT_NO_FATAL_FAILURE(d.run(300));
    // The device took a second of sound in one go (a driver that had been
    // starved): far beyond the slew, so the clock catches up at once.
    const double before = d.readings.back();
    d.fake.callback(44100, nowNs);
    d.nextCallbackNs = nowNs + kMs;  // the next callback stands behind it
    ASSERT_NO_FATAL_FAILURE(d.run(1));
    EXPECT_GT(d.readings.back() - before, 40000.0);
}

TEST(AudioClock, HoldsStillWhilePausedAndGoesOnFromThere)
{
    ScriptedDevice d(5'000'000'000);
    ASSERT_NO_FATAL_FAILURE(d.run(700));
    d.fake.setRunning(false, nowNs + kMs / 2);  // paused between two readings
    d.calling = false;
    ASSERT_NO_FATAL_FAILURE(d.run(1));
    const double held = d.readings.back();
    ASSERT_NO_FATAL_FAILURE(d.run(400));
    EXPECT_EQ(d.readings.back(), held) << "moves while paused";
    // Restarted: it goes on from the held position at real time's pace.
    d.fake.setRunning(true, nowNs);
    d.calling = true;
    d.nextCallbackNs = nowNs + 2 * kMs;
    ASSERT_NO_FATAL_FAILURE(d.run(1));
    EXPECT_NEAR(d.readings.back() - held, kFramesPerMs, kFramesPerMs * AudioClock::kMaxSlew + 1e-6);
    ASSERT_NO_FATAL_FAILURE(d.run(1000));
    EXPECT_LT(std::abs(d.readings.back() - d.line()), double(kBuffer));
}

TEST(AudioClock, NeverGoesBackWhenTheDeviceCountStartsOver)
{
    ScriptedDevice d(6'000'000'000);
    ASSERT_NO_FATAL_FAILURE(d.run(500));
    const double reached = d.readings.back();
    // A device whose count starts again from 0, as after a reset.
    FakeWaveOut fresh;
    fresh.setBuffer(kBuffer, kLatency);
    fresh.setRunning(true, nowNs);
    d.handle.store(&fresh);
    fresh.callback(kBuffer, nowNs);
    EXPECT_GE(d.clock.position(), reached);
}

}  // namespace
