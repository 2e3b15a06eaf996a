// Seeking, --start and pausing on SDL's disk driver: what the device writes
// must be the decoded music, continuing from exactly the target frame after
// a seek (no fade, no gap), and from exactly where it stopped after a pause,
// with nothing but silence in between. The clock is checked against what the
// device has played, never against how long anything took.
#include <gtest/gtest.h>

#include <thread>

#include "audio/audio/disk_stream.h"
#include "audio/music_player.h"

namespace {

using namespace std::chrono_literals;

using Samples = std::vector<int16_t>;

bool silentFrame(const Samples& s, size_t frame, size_t channels)
{
    for (size_t c = 0; c < channels; ++c)
        if (s[frame * channels + c] != 0)
            return false;
    return true;
}

// Frames of `written` from `at` that equal the played stream from
// `streamFrame` on, frame by frame.
size_t matchingFrames(const Samples& written, size_t at, const MusicBuffer& music, uint64_t streamFrame)
{
    const size_t channels = size_t(music.channelCount);
    const size_t frames = written.size() / channels;
    if (at >= frames)
        return 0;
    Samples stream((frames - at) * channels);
    copyPlayedFrames(music, streamFrame, frames - at, stream.data());
    size_t n = 0;
    while (at + n < frames &&
           std::equal(&written[(at + n) * channels], &written[(at + n) * channels] + channels, &stream[n * channels]))
        ++n;
    return n;
}

size_t firstSound(const Samples& written, size_t from, size_t channels)
{
    size_t f = from;
    while (f < written.size() / channels && silentFrame(written, f, channels))
        ++f;
    return f;
}

// Frames up to the last one with sound (trailing silence after the stop).
size_t endOfSound(const Samples& written, size_t channels)
{
    size_t f = written.size() / channels;
    while (f > 0 && silentFrame(written, f - 1, channels))
        --f;
    return f;
}

struct Played {
    disk_stream::DiskMusic m;
    Samples written;
    size_t channels = 0;
};

// Plays the test music on the disk driver: `before` runs after priming and
// before the sound starts, `during` while it plays.
void play(const std::string& name, Played* p, const std::function<void(MusicPlayer&)>& before,
          const std::function<void(MusicPlayer&)>& during)
{
    ASSERT_TRUE(disk_stream::prepareDiskMusic(name, &p->m));
    p->channels = size_t(p->m.expected.channelCount);
    {
        MusicPlayer player;
        ASSERT_TRUE(player.start(p->m.options()));
        ASSERT_TRUE(player.waitUntilPrimed(kWaitDeadline));
        before(player);
        player.restart();
        during(player);
        ASSERT_TRUE(player.StopMusic());
    }
    p->written = disk_stream::readSamples(p->m.out);
}

TEST(DiskSeek, TheSoundGoesOnFromTheTargetFrame)
{
    Played p;
    uint64_t target = 0;
    double clockAfter = 0.0;
    uint64_t handedAfter = 0;
    ASSERT_NO_FATAL_FAILURE(play(
        "seek", &p, [](MusicPlayer&) {},
        [&](MusicPlayer& player) {
            std::this_thread::sleep_for(300ms);
            // Many loop passes on, inside the loop part.
            target = uint64_t(p.m.expected.introFrames) + 7 * uint64_t(p.m.expected.totalFrames) + 1234;
            player.seek(target);
            clockAfter = player.clock().position();
            // Read after the clock: everything the device has taken since
            // the seek's reset, which the clock may not pass.
            handedAfter = player.deviceTiming().framesAfter;
            std::this_thread::sleep_for(400ms);
        }));
    // The clock counts from the target what the device has played since the
    // seek, however many callbacks ran before it was read.
    EXPECT_GE(clockAfter, double(target)) << "the clock is behind the music";
    EXPECT_LE(clockAfter, double(target + handedAfter)) << "the clock is ahead of the music";
    const MusicBuffer& music = p.m.expected;
    const size_t start = firstSound(p.written, 0, p.channels);
    const size_t old = matchingFrames(p.written, start, music, 0);
    ASSERT_GT(old, 1000u) << "the music played from its start before the seek";
    // The cut is where the old stream stops matching (or a few frames before,
    // should the two happen to agree there); from it, the new stream to the end.
    const size_t end = endOfSound(p.written, p.channels);
    bool found = false;
    for (size_t cut = start + old; cut + 64 >= start + old && cut > start && !found; --cut)
        found = cut + matchingFrames(p.written, cut, music, target) == end;
    EXPECT_TRUE(found) << "after the old stream the written sound is not the music from the target frame";
    EXPECT_GT(end - (start + old), 44100u / 10) << "too little sound after the seek";
}

TEST(DiskSeek, StartPlaysFromTheStartTimeOnly)
{
    Played p;
    uint64_t target = 0;
    ASSERT_NO_FATAL_FAILURE(play(
        "start", &p,
        [&](MusicPlayer& player) {
            target = showFrameAt(0.05);  // inside the 0.1 s intro
            player.seek(target);
        },
        [](MusicPlayer&) { std::this_thread::sleep_for(400ms); }));
    const size_t start = firstSound(p.written, 0, p.channels);
    const size_t end = endOfSound(p.written, p.channels);
    ASSERT_LT(start, end);
    EXPECT_EQ(start + matchingFrames(p.written, start, p.m.expected, target), end)
        << "the sound is not the music from the start time on";
}

TEST(DiskPause, WritesSilenceThenResumesWhereItStopped)
{
    Played p;
    double held = 0.0;
    ASSERT_NO_FATAL_FAILURE(play(
        "pause", &p, [](MusicPlayer&) {},
        [&](MusicPlayer& player) {
            std::this_thread::sleep_for(250ms);
            player.setPaused(true);
            held = player.clock().position();
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(player.clock().position(), held) << "the clock moved while paused";
            player.setPaused(false);
            std::this_thread::sleep_for(300ms);
            EXPECT_GT(player.clock().position(), held) << "the clock did not go on";
        }));
    const MusicBuffer& music = p.m.expected;
    const size_t start = firstSound(p.written, 0, p.channels);
    const size_t before = matchingFrames(p.written, start, music, 0);
    ASSERT_GT(before, 1000u);
    // The clock held within the music that was written before the pause.
    EXPECT_LE(held, double(before)) << "the clock held ahead of the sound";
    // Silence while paused, as much as the driver wrote (a driver thread
    // that stalled writes less), then the music again.
    const size_t resumed = firstSound(p.written, start + before, p.channels);
    const size_t end = endOfSound(p.written, p.channels);
    ASSERT_LT(resumed, end);
    // The music goes on from the frame after the last one heard. (Should
    // the music itself hold silent frames at the cut, they were counted as
    // pause: the music then resumes that many frames further on.)
    size_t heard = before;
    while (heard < before + 64 && matchingFrames(p.written, resumed, music, heard) != end - resumed)
        ++heard;
    EXPECT_EQ(matchingFrames(p.written, resumed, music, heard), end - resumed)
        << "the music did not resume where it stopped";
}

}  // namespace
