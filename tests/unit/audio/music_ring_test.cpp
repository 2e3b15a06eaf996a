/*
 * Checks how MusicRing cuts a MusicBuffer into blocks for playback: the buffer from frame 0 to its
 * end once, then the part from introFrames on, over and over. silentMusic builds a buffer of a
 * given shape, and blocks() runs a new ring over it and notes where each block starts and how long
 * it is. A table of shapes feeds two checks, one against a written-out list and one against
 * musicFrameAt. The last tests look at the reuse of the headers and at the sample pointers.
 */
#include <gtest/gtest.h>

#include "audio/music_ring.h"

namespace {

struct Block {
    int32_t frame;
    uint32_t frames;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Block& b) { return out << "(" << b.frame << "," << b.frames << ")"; }

MusicBuffer silentMusic(int32_t introFrames, int32_t totalFrames, int channels = 2)
{
    MusicBuffer music;
    music.channelCount = channels;
    music.introFrames = introFrames;
    music.totalFrames = totalFrames;
    // The intro is counted within totalFrames, and samples are interleaved: 9000 frames of two
    // channels make 18000 samples.
    music.samples.assign(size_t(totalFrames) * size_t(channels), 0);
    return music;
}

std::vector<Block> blocks(const MusicBuffer& music, size_t count)
{
    MusicRing ring(music);
    std::vector<Block> out;
    for (size_t i = 0; i < count; ++i) {
        // The values are copied out at once, because the ring hands out the same eight headers in
        // turn and a later fillNext overwrites this one.
        const WaveBlock* b = ring.fillNext();
        out.push_back({ring.frameOf(*b), b->frames});
    }
    return out;
}

struct RingCase {
    const char* name;
    int32_t intro, total;
    std::vector<Block> expected;  // the first blocks handed out
};
void PrintTo(const RingCase& c, std::ostream* out) { *out << c.name; }


// In the first row the fifth block ends the buffer (8192 + 808 = 9000) and the next starts at
// 3000. A block is cut short at the end and never joined with the start of the next pass.
const RingCase kRingCases[] = {
    {"intro, loop point and three passes", 3000, 9000,
     {{0, 2048}, {2048, 2048}, {4096, 2048}, {6144, 2048}, {8192, 808},   // the whole buffer once
      {3000, 2048}, {5048, 2048}, {7096, 1904},                           // loop pass 2
      {3000, 2048}, {5048, 2048}, {7096, 1904},                           // loop pass 3
      {3000, 2048}}},
    {"no intro: the whole buffer loops", 0, 4096, {{0, 2048}, {2048, 2048}, {0, 2048}, {2048, 2048}, {0, 2048}}},
    {"loop part shorter than a block", 5000, 5100,
     {{0, 2048}, {2048, 2048}, {4096, 1004}, {5000, 100}, {5000, 100}, {5000, 100}}},
    {"buffer one frame past a whole block", 0, 2049, {{0, 2048}, {2048, 1}, {0, 2048}, {2048, 1}, {0, 2048}}},
    {"loop one frame past whole blocks", 100, 4097,
     {{0, 2048}, {2048, 2048}, {4096, 1}, {100, 2048}, {2148, 1949}, {100, 2048}, {2148, 1949}}},
    {"loop of a single frame", 10, 11, {{0, 11}, {10, 1}, {10, 1}, {10, 1}}},
    {"music shorter than the initial queue", 1000, 3000,
     {{0, 2048}, {2048, 952}, {1000, 2000}, {1000, 2000}, {1000, 2000}, {1000, 2000}, {1000, 2000}, {1000, 2000},
      {1000, 2000}}},
    {"music exactly as long as the initial queue", 2048, 16384,
     {{0, 2048}, {2048, 2048}, {4096, 2048}, {6144, 2048}, {8192, 2048}, {10240, 2048}, {12288, 2048},
      {14336, 2048}, {2048, 2048}}},
};

class MusicRingSequence : public testing::TestWithParam<RingCase> {};

TEST_P(MusicRingSequence, HandsOutTheExpectedBlocks)
{
    const RingCase& c = GetParam();
    const MusicBuffer music = silentMusic(c.intro, c.total);
    EXPECT_EQ(blocks(music, c.expected.size()), c.expected);
}

// Whatever the shape of the music, the blocks played one after another are
// the intro once and then the loop, with no frame missing or repeated, no
// block longer than 2048 frames and none reaching past the buffer.
TEST_P(MusicRingSequence, PlaysTheStreamWithoutGapOrRepeat)
{
    const RingCase& c = GetParam();
    const MusicBuffer music = silentMusic(c.intro, c.total);
    // Counts on through the loop passes, unlike a position in the buffer: with intro 3000 and
    // total 9000, the sixth block comes at played frame 9000 but starts at buffer frame 3000.
    uint64_t played = 0;
    for (const Block& b : blocks(music, 200)) {
        ASSERT_GE(b.frames, 1u);
        ASSERT_LE(b.frames, kBlockFrames);
        ASSERT_LE(int64_t(b.frame) + b.frames, c.total);
        ASSERT_EQ(b.frame, musicFrameAt(music, played)) << "at played frame " << played;
        played += b.frames;
    }
}

// Test names may hold only letters, digits and underscores and must be unique, so two rows must
// not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Shapes, MusicRingSequence, testing::ValuesIn(kRingCases),
                         [](const testing::TestParamInfo<RingCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(MusicRing, CyclesThroughItsEightHeaders)
{
    // Long enough that three rounds of full blocks, 24 * 2048 = 49152 frames, end before the loop
    // point; a shorter buffer would break the final position check.
    const MusicBuffer music = silentMusic(100, 50000);
    MusicRing ring(music);
    for (int i = 0; i < 3 * kRingBlocks; ++i) {
        EXPECT_EQ(ring.ringIndex(), i % kRingBlocks);
        const WaveBlock* b = ring.fillNext();
        EXPECT_EQ(b, &ring.header(i % kRingBlocks));
    }
    EXPECT_EQ(ring.readPosition(), 24 * 2048);
}

TEST(MusicRing, PointsIntoTheBufferWithTheChannelStride)
{
    for (int channels : {1, 2, 6}) {
        const MusicBuffer music = silentMusic(0, 5000, channels);
        MusicRing ring(music);
        // The first block starts at offset 0 for any channel count, so only the second one shows
        // the stride: 12288 samples with six channels.
        ring.fillNext();
        const WaveBlock* second = ring.fillNext();
        EXPECT_EQ(second->data, music.samples.data() + 2048 * channels) << channels << " channels";
    }
}

}  // namespace
