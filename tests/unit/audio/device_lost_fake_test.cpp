// A sound device that goes away mid-show: the stand-in clock on its own (on
// a test clock), then the music thread against a fake device that is
// unplugged before and after the sound has started.
#include <gtest/gtest.h>

#include <thread>

#include "audio/music_player.h"
#include "audio/stand_in_clock.h"
#include "unit/audio/fake_wave_out.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

std::atomic<int64_t> testNowNs{0};
int64_t testNow() { return testNowNs.load(); }

TEST(StandInClock, CountsOnFromTheLastPositionInRealTime)
{
    testNowNs = 5'000'000'000;
    StandInClock clock(testNow);
    EXPECT_FALSE(clock.active());
    clock.takeOver(123456, true);
    EXPECT_TRUE(clock.active());
    const struct {
        int64_t afterNs;
        uint64_t expected;
    } cases[] = {
        {0, 123456},
        {1'000'000, 123456 + 44},  // 1 ms is 44.1 frames
        {500'000'000, 123456 + 22050},
        {1'000'000'000, 123456 + 44100},
        {int64_t(27) * 3600 * 1'000'000'000, 123456 + uint64_t(27) * 3600 * 44100},  // no overflow
        {-1'000, 123456},  // a clock read just before the take-over
    };
    for (const auto& c : cases) {
        testNowNs = 5'000'000'000 + c.afterNs;
        EXPECT_EQ(clock.position(), c.expected) << c.afterNs << " ns after";
    }
    // A late run() does not restart a count that already runs.
    clock.run();
    testNowNs = 6'000'000'000;
    EXPECT_EQ(clock.position(), 123456u + 44100u);
    clock.clear();
    EXPECT_FALSE(clock.active());
}

TEST(StandInClock, WaitsForTheStartWhenTheSoundHadNotStarted)
{
    testNowNs = 1'000'000'000;
    StandInClock clock(testNow);
    clock.run();  // nothing taken over yet: nothing to start
    EXPECT_FALSE(clock.active());
    clock.takeOver(700, false);
    testNowNs = 3'000'000'000;
    EXPECT_EQ(clock.position(), 700u) << "held until run()";
    clock.run();
    testNowNs = 3'250'000'000;
    EXPECT_EQ(clock.position(), 700u + 11025u);
}

TEST(StandInClock, HoldsWhilePausedAndGoesOnFromThere)
{
    testNowNs = 2'000'000'000;
    StandInClock clock(testNow);
    clock.hold();  // nothing taken over yet: nothing to hold
    EXPECT_FALSE(clock.active());
    clock.takeOver(1000, true);
    testNowNs = 3'000'000'000;
    clock.hold();
    clock.hold();  // a second pause changes nothing
    testNowNs = 5'000'000'000;
    EXPECT_EQ(clock.position(), 1000u + 44100u) << "moved while held";
    clock.run();
    testNowNs = 5'500'000'000;
    EXPECT_EQ(clock.position(), 1000u + 44100u + 22050u) << "goes on from where it was held";
}

MusicBuffer someMusic()
{
    MusicBuffer music;
    music.channelCount = 2;
    music.introFrames = 5000;
    music.totalFrames = 40000;
    music.samples.assign(size_t(music.totalFrames) * 2, int16_t{7});
    return music;
}

struct Show {
    MusicPlayer player;
    FakeWaveOut* fake = nullptr;

    Show()
    {
        auto device = std::make_unique<FakeWaveOut>();
        fake = device.get();
        EXPECT_TRUE(player.start(someMusic(), std::move(device), 0));
        EXPECT_TRUE(player.waitUntilPrimed(kWaitDeadline));
    }
    uint32_t clock() const { return player.clock().framesPlayed(); }

    // Waits until the clock has passed `frames`.
    bool clockPasses(uint32_t frames) const
    {
        return waitUntil([&] { return clock() > frames; }, kWaitDeadline.count(), 2ms);
    }
};

double framesPerSecond(uint32_t a, uint32_t b, Steady::time_point ta, Steady::time_point tb)
{
    return (double(b) - double(a)) / std::chrono::duration<double>(tb - ta).count();
}

TEST(DeviceLost, MidShowTheClockCarriesOnSilentlyAndOneWarningSaysSo)
{
    testing::internal::CaptureStderr();
    Show show;
    show.player.restart();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(show.fake->playOne());
    ASSERT_TRUE(show.fake->waitForWrites(11));
    show.fake->setPosition(6144);
    ASSERT_EQ(show.clock(), 6144u);

    // The removed device's position stands still from now on.
    show.fake->unplug();
    ASSERT_TRUE(show.clockPasses(6144)) << "the clock froze with the device";
    uint32_t last = show.clock();
    EXPECT_GE(last, 6144u) << "the clock went back";
    const uint32_t a = last;
    const auto ta = Steady::now();
    while (Steady::now() - ta < 400ms) {
        const uint32_t now = show.clock();
        ASSERT_GE(now, last) << "the clock went backwards";
        last = now;
        std::this_thread::sleep_for(5ms);
    }
    const uint32_t b = show.clock();
    const double rate = framesPerSecond(a, b, ta, Steady::now());
    EXPECT_GT(rate, 44100 * 0.75);
    EXPECT_LT(rate, 44100 * 1.25);
    EXPECT_EQ(show.fake->position(), 6144u);

    // It stops as before; the clock then reads 0 like any stopped music.
    EXPECT_TRUE(show.player.StopMusic(kWaitDeadline));
    EXPECT_EQ(show.clock(), 0u);
    const auto events = show.fake->events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].op, FakeWaveOut::Op::Reset);
    EXPECT_EQ(events.back().op, FakeWaveOut::Op::Close);

    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("AUDIO: sound device lost: fake device unplugged; ", 0), 0u) << err;
    EXPECT_NE(err.find("without sound"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(DeviceLost, BeforeTheStartTheClockWaitsForTheRestart)
{
    testing::internal::CaptureStderr();
    Show show;
    show.fake->setPosition(300);  // a few frames slipped out before the pause held
    show.fake->unplug();
    std::this_thread::sleep_for(150ms);  // the thread looks every 8 ms
    EXPECT_EQ(show.clock(), 300u) << "no time passes before the sound is started";

    const auto restartedAt = Steady::now();
    show.player.restart();
    ASSERT_TRUE(show.clockPasses(300));
    std::this_thread::sleep_for(200ms);
    const uint32_t counted = show.clock() - 300;
    const double sinceRestart = std::chrono::duration<double>(Steady::now() - restartedAt).count();
    // Counted from the restart, not from the loss 150 ms earlier.
    EXPECT_LE(counted, sinceRestart * 44100 * 1.05 + 441);
    EXPECT_GT(counted, 0.15 * 44100);
    EXPECT_TRUE(show.player.StopMusic(kWaitDeadline));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(DeviceLost, APauseHoldsTheClockThatCarriesOn)
{
    testing::internal::CaptureStderr();
    Show show;
    show.player.restart();
    ASSERT_TRUE(show.fake->playOne());
    show.fake->setPosition(2048);
    show.fake->unplug();
    ASSERT_TRUE(show.clockPasses(2048)) << "the clock froze with the device";

    show.player.setPaused(true);
    const uint32_t held = show.clock();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(show.clock(), held) << "moved while paused";

    const auto resumedAt = Steady::now();
    show.player.setPaused(false);
    ASSERT_TRUE(show.clockPasses(held));
    std::this_thread::sleep_for(100ms);
    // From where it was held, not from where it would have run to.
    const uint32_t counted = show.clock() - held;
    const double sinceResume = std::chrono::duration<double>(Steady::now() - resumedAt).count();
    EXPECT_LE(counted, sinceResume * 44100 * 1.05 + 441) << "ran on through the pause";
    EXPECT_TRUE(show.player.StopMusic(kWaitDeadline));
    testing::internal::GetCapturedStderr();
}

TEST(DeviceLost, AStopRequestedBeforeTheLossIsNoticedStillEndsTheThread)
{
    testing::internal::CaptureStderr();
    Show show;
    show.player.restart();
    show.fake->unplug();
    EXPECT_TRUE(show.player.StopMusic(kWaitDeadline));
    EXPECT_FALSE(show.player.running());
    EXPECT_EQ(show.clock(), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
