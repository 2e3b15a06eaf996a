// A section loop on SDL's disk driver: for ten seconds of play the clock
// never leaves the section, and the sound written is the music's own frames
// of the section, end to start again and again, with nothing between (the
// jump is as seamless as the music's own loop). Cleared, the music plays on
// past the section's end. Checked against what the device played, never
// against how long anything took.
#include <gtest/gtest.h>

#include <thread>

#include "audio/audio/disk_stream.h"
#include "audio/music_player.h"

namespace {

using namespace std::chrono_literals;

TEST(DiskSection, LoopsPictureAndMusicBetweenTheEnds)
{
    disk_stream::DiskMusic m;
    ASSERT_TRUE(disk_stream::prepareDiskMusic("section", &m));
    const MusicBuffer& music = m.expected;
    const size_t channels = size_t(music.channelCount);
    // Across the music's own loop point (the intro is 4410 frames), and not
    // a whole number of blocks long.
    const SectionLoop section{3000, 3000 + 5000};
    uint64_t readings = 0;
    uint32_t lowest = UINT32_MAX, highest = 0;
    double pastTheEnd = 0.0;
    {
        MusicPlayer player;
        ASSERT_TRUE(player.start(m.options()));
        ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
        player.setSection(section);
        player.restart();
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            const uint32_t t = player.clock().framesPlayed();
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
            ++readings;
            std::this_thread::sleep_for(1ms);
        }
        const double heard = player.clock().position();
        // Cleared, it plays on from where it was, out of the section.
        player.setSection({});
        std::this_thread::sleep_for(300ms);
        pastTheEnd = player.clock().position();
        EXPECT_GE(pastTheEnd, heard) << "clearing the loop moved the music back";
        ASSERT_TRUE(player.StopMusic());
    }
    EXPECT_GT(readings, 1000u);
    EXPECT_GE(lowest, section.start) << "the clock read a time before the section";
    EXPECT_LT(highest, section.end) << "the clock read a time past the section";
    EXPECT_GT(highest - lowest, 4000u) << "the clock did not run through the section";
    EXPECT_GT(pastTheEnd, double(section.end)) << "the music did not play on once the loop was cleared";

    // The sound: the section from its start, again and again, frame for
    // frame, as long as it lasts before the clearing (at least 9 s of it).
    const std::vector<int16_t> written = disk_stream::readSamples(m.out);
    const size_t frames = written.size() / channels;
    size_t first = 0;
    auto silent = [&](size_t f) {
        return std::all_of(&written[f * channels], &written[f * channels] + channels, [](int16_t s) { return s == 0; });
    };
    while (first < frames && silent(first))
        ++first;
    const uint64_t length = section.end - section.start;
    std::vector<int16_t> pass(length * channels);
    copyPlayedFrames(music, section.start, length, pass.data());
    size_t matched = 0;
    while (first + matched < frames &&
           std::equal(&written[(first + matched) * channels], &written[(first + matched) * channels] + channels,
                      &pass[(matched % length) * channels]))
        ++matched;
    EXPECT_GT(matched, size_t(9 * kMusicFramesPerSecond))
        << "the sound differs from the section's own frames at pass " << matched / length << ", frame "
        << matched % length;
}

}  // namespace
