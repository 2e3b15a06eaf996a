/*
 * Checks the arithmetic that turns a count of played frames into a frame of the buffer, and a show
 * time in seconds into that count. Fixed tables pin the frame mapping first; the block copy is
 * then compared with that same mapping, so only the tables would catch an error the two share. The
 * last test chains both steps, from seconds to stream frame to buffer frame.
 */
#include <gtest/gtest.h>

#include <limits>

#include "audio/music_buffer.h"

namespace {

// Frame f holds samples (f, -f) so that every frame is recognisable.
MusicBuffer numbered(int32_t introFrames, int32_t totalFrames, int channels = 2)
{
    // An intro as long as the total is let through: numbered(4, 4) is how the tests get a buffer
    // with no loop.
    MusicBuffer music;
    music.channelCount = channels;
    music.introFrames = introFrames;
    music.totalFrames = totalFrames;
    for (int32_t f = 0; f < totalFrames; ++f)
        for (int c = 0; c < channels; ++c)
            music.samples.push_back(int16_t(c == 0 ? f : -f));
    return music;
}

TEST(MusicFrameAt, PlaysTheIntroOnceThenTheLoopForEver)
{
    const MusicBuffer music = numbered(3, 7);  // intro 0..2, loop 3..6
    // From frame 3 on the result is 3 + (played - 3) % 4, so 10 gives 3 + 7 % 4 = 6 and 11 gives
    // 3. The last count is more than a signed 32-bit number holds.
    const struct {
        uint64_t played;
        int64_t frame;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {6, 6}, {7, 3}, {10, 6}, {11, 3}, {14, 6}, {15, 3}, {4000000003ull, 3 + (4000000000ull % 4)}};
    for (const auto& c : cases)
        EXPECT_EQ(musicFrameAt(music, c.played), c.frame) << "played " << c.played;
}

TEST(MusicFrameAt, LoopsTheWholeBufferWithoutAnIntro)
{
    const MusicBuffer music = numbered(0, 5);
    for (uint64_t played = 0; played < 20; ++played)
        EXPECT_EQ(musicFrameAt(music, played), int64_t(played % 5));
}

TEST(MusicFrameAt, RefusesABufferItCannotPlay)
{
    // No loop, because the intro takes all 4 frames; then 5 samples where 4 stereo frames need 8;
    // then a buffer nobody filled.
    MusicBuffer noLoop = numbered(4, 4);
    MusicBuffer shortSamples = numbered(1, 4);
    shortSamples.samples.resize(5);
    MusicBuffer empty;
    for (const MusicBuffer* music : {&noLoop, &shortSamples, &empty}) {
        EXPECT_FALSE(isPlayable(*music));
        // Frame 0 is a valid answer, so a refusal has to be -1.
        EXPECT_EQ(musicFrameAt(*music, 0), -1);
    }
}

TEST(CopyPlayedFrames, MatchesFrameAtAcrossSeveralLoopPoints)
{
    for (const auto& [intro, total] : {std::pair{3, 7}, {0, 4}, {5, 6}, {2048, 4097}}) {
        const MusicBuffer music = numbered(intro, total);
        for (uint64_t first : {0ull, 1ull, 6ull, 9000ull}) {
            // No loop is longer than its buffer, so this length crosses the loop point at least
            // three times from any start. With 5/6 the loop is a single frame that repeats.
            const size_t frames = 3 * size_t(total) + 5;
            std::vector<int16_t> out(frames * 2, 99);
            copyPlayedFrames(music, first, frames, out.data());
            for (size_t k = 0; k < frames; ++k) {
                const int64_t f = musicFrameAt(music, first + k);
                ASSERT_EQ(out[2 * k], int16_t(f)) << intro << "/" << total << " from " << first << " +" << k;
                ASSERT_EQ(out[2 * k + 1], int16_t(-f));
            }
        }
    }
}

TEST(CopyPlayedFrames, WritesSilenceForABufferItCannotPlay)
{
    const MusicBuffer music = numbered(4, 4);
    // The 99s show that zeros were really written, not just left there.
    std::vector<int16_t> out(10, 99);
    copyPlayedFrames(music, 0, 5, out.data());
    EXPECT_EQ(out, std::vector<int16_t>(10, 0));
}

}  // namespace

namespace {

// A seek to show time S: the stream frame (what the clock reads, graph time
// being that over 22050) and the buffer frame the music plays from.
TEST(Seeking, TargetsTheMusicFrameThatBelongsToTheShowTime)
{
    MusicBuffer music;  // a 1 s intro and a 2 s loop
    music.channelCount = 1;
    music.introFrames = 44100;
    music.totalFrames = 3 * 44100;
    music.samples.assign(size_t(music.totalFrames), 0);
    const struct {
        const char* name;
        double seconds;
        uint64_t streamFrame;
        int64_t bufferFrame;
    } cases[] = {
        {"start", 0.0, 0, 0},
        {"inside the intro", 0.5, 22050, 22050},
        {"the intro's end is the loop start", 1.0, 44100, 44100},
        {"inside the first loop pass", 1.5, 66150, 66150},
        {"the first pass's last frame", 3.0 - 1.0 / 44100, 132299, 132299},
        {"the second pass begins at the loop start", 3.0, 132300, 44100},
        {"a thousand passes on", 1.0 + 2000.0 + 0.25, 88255125, 44100 + 11025},
        {"negative clamps to 0", -3.0, 0, 0},
        {"a fraction of a frame rounds down", 0.4 / 44100, 0, 0},
        {"a fraction of a frame rounds up", 0.6 / 44100, 1, 1},
        {"fractional, in the loop", 1.25 + 1.5 / 44100, 55127, 55127},
    };
    // For 2001.25 s the stream frame is 88255125. Less the intro that is 88211025, a thousand
    // loops of 88200 and 11025 over, hence buffer frame 44100 + 11025.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t frame = showFrameAt(c.seconds);
        EXPECT_EQ(frame, c.streamFrame);
        EXPECT_EQ(musicFrameAt(music, frame), c.bufferFrame);
    }
    // Past the clock's 32-bit count (97391.5 s) the frame holds at its last
    // one instead of overflowing; so does a time no double can round.
    for (double seconds : {97391.6, 2e14, 1e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(showFrameAt(seconds), 4294967295u);
    }
    // NaN fails every ordered comparison, so limits tested by comparison alone can let it through
    // to the integer conversion.
    EXPECT_EQ(showFrameAt(std::numeric_limits<double>::quiet_NaN()), 0u);
}

}  // namespace
