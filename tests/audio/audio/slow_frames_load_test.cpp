// Under load: the main thread takes a second and more per frame (as llvmpipe
// does at full size), sleeping or busy on every core, and the music must go
// on regardless: SDL's disk driver still receives the intro, then the loop
// again and again, without a gap, and the clock keeps real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/music_loader.h"
#include "audio/music_player.h"
#include "disk_stream.h"
#include "unit/audio/ogg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

struct LoadCase {
    const char* name;
    bool busy;  // spin on every core instead of sleeping
};
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

constexpr LoadCase kCases[] = {
    {"sleeping", false},
    {"busy_on_every_core", true},
};
constexpr auto kSlowFrame = 1200ms;
constexpr int kFrames = 3;

// One slow frame: the main thread (and, busy, one more thread per other
// core) is occupied for `length`.
void slowFrame(bool busy, std::chrono::milliseconds length)
{
    if (!busy) {
        std::this_thread::sleep_for(length);
        return;
    }
    const auto end = Steady::now() + length;
    auto spin = [end] {
        volatile uint64_t x = 0;
        while (Steady::now() < end)
            for (int i = 0; i < 10000; ++i)
                x = x + uint64_t(i);
    };
    std::vector<std::thread> others;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 1; i < cores; ++i)
        others.emplace_back(spin);
    spin();
    for (std::thread& t : others)
        t.join();
}

class SlowFrames : public testing::TestWithParam<LoadCase> {};

TEST_P(SlowFrames, TheMusicPlaysOnWithoutAGap)
{
    const LoadCase& c = GetParam();
    disk_stream::DiskMusic music;
    ASSERT_TRUE(disk_stream::prepareDiskMusic(std::string("load_") + c.name, &music));
    const fs::path& out = music.out;
    const MusicBuffer& expected = music.expected;

    {
        MusicPlayer player;
        ASSERT_TRUE(player.start(music.options()));
        ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
        player.restart();

        uint32_t last = player.clock().framesPlayed();
        auto lastAt = Steady::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            slowFrame(c.busy, kSlowFrame);
            const uint32_t now = player.clock().framesPlayed();
            const auto nowAt = Steady::now();
            ASSERT_GE(now, last) << "the clock went backwards";
            // The clock moved on by the frame's length in sound (generous
            // bounds: the machine is shared, and its start was on the way).
            const double seconds = std::chrono::duration<double>(nowAt - lastAt).count();
            const double rate = (now - last) / seconds;
            EXPECT_GT(rate, 44100 * (frame == 0 ? 0.6 : 0.75)) << "frame " << frame;
            EXPECT_LT(rate, 44100 * 1.25) << "frame " << frame;
            last = now;
            lastAt = nowAt;
        }
        EXPECT_TRUE(player.StopMusic());
    }

    uint64_t soundFrames = 0;
    EXPECT_TRUE(disk_stream::isPlayedStream(disk_stream::readSamples(out), expected, &soundFrames));
    const uint64_t loopFrames = uint64_t(expected.totalFrames - expected.introFrames);
    // About 3.6 s of sound: the intro and many loop passes.
    EXPECT_GE(soundFrames, uint64_t(expected.introFrames) + 10 * loopFrames);
}

INSTANTIATE_TEST_SUITE_P(Load, SlowFrames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
