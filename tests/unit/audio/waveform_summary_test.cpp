// The waveform summary against the samples themselves: for spans of the
// played stream in the intro, across the loop point, across the loop part's
// wrap and longer than the loop, the extremes are those of every run of 256
// frames that the span's frames fall in (the runs starting afresh at the
// loop point), over both channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "audio/waveform_summary.h"

namespace {

MusicBuffer noisyMusic(int32_t intro, int32_t total)
{
    MusicBuffer music;
    music.channelCount = 2;
    music.introFrames = intro;
    music.totalFrames = total;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    music.samples.resize(size_t(total) * 2);
    for (int16_t& s : music.samples)
        s = int16_t(sample(random));
    return music;
}

// The extremes as a slow reader of the samples finds them.
WaveExtremes bruteForce(const MusicBuffer& music, uint64_t first, uint64_t last)
{
    std::set<std::pair<int32_t, int32_t>> runs;  // [start, end) in buffer frames
    for (uint64_t s = first; s < last; ++s) {
        const int32_t b = int32_t(musicFrameAt(music, s));
        const int32_t origin = b < music.introFrames ? 0 : music.introFrames;
        const int32_t limit = b < music.introFrames ? music.introFrames : music.totalFrames;
        const int32_t start = origin + (b - origin) / kSummaryFrames * kSummaryFrames;
        runs.insert({start, std::min(start + kSummaryFrames, limit)});
    }
    WaveExtremes out{INT16_MAX, INT16_MIN};
    for (const auto& [a, b] : runs)
        for (size_t i = size_t(a) * 2; i < size_t(b) * 2; ++i) {
            out.low = std::min(out.low, music.samples[i]);
            out.high = std::max(out.high, music.samples[i]);
        }
    return out;
}

TEST(WaveformSummary, GivesTheExtremesOfTheRunsASpanPlays)
{
    // An intro that is not a whole number of runs, so the loop point falls
    // inside the intro's last run.
    const MusicBuffer music = noisyMusic(1000, 1000 + 3000);
    const WaveformSummary summary(music);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.introFrames(), 1000);
    EXPECT_EQ(summary.totalFrames(), 4000);
    const struct {
        const char* name;
        uint64_t first, last;
    } cases[] = {
        {"one frame", 5, 6},
        {"inside the intro", 10, 700},
        {"the intro's short last run", 990, 1000},
        {"across the loop point", 900, 1100},
        {"inside the loop part", 1300, 3900},
        {"across the loop part's wrap", 3900, 4100},
        {"a later pass, wrapping", 4000 + 3 * 3000 + 2950, 4000 + 4 * 3000 + 20},
        {"longer than the loop part", 2000, 2000 + 5000},
        {"from the start past the loop part", 0, 20000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary.streamSpan(c.first, c.last), bruteForce(music, c.first, c.last)) << c.name;
    EXPECT_EQ(summary.streamSpan(50, 50), WaveExtremes{}) << "an empty span";

    std::mt19937 random(3);
    std::uniform_int_distribution<uint64_t> at(0, 30000), length(1, 4000);
    for (int i = 0; i < 200; ++i) {
        const uint64_t first = at(random), last = first + length(random);
        ASSERT_EQ(summary.streamSpan(first, last), bruteForce(music, first, last)) << first << ".." << last;
    }
}

TEST(WaveformSummary, IsEmptyForMusicThatDoesNotPlay)
{
    MusicBuffer none;
    const WaveformSummary summary(none);
    EXPECT_TRUE(summary.empty());
    EXPECT_EQ(summary.streamSpan(0, 1000), WaveExtremes{});
}

}  // namespace
