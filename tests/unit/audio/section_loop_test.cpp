// The section loop as the ring plays it and the clock reads it: the blocks
// walk the played stream from the seek to the section's end, then the
// section again and again, with no frame missing or repeated; the clock's
// fold names the same frame at every point.
#include <gtest/gtest.h>

#include "audio/audio_clock.h"
#include "audio/music_ring.h"
#include "audio/section_loop.h"
#include "unit/audio/fake_wave_out.h"

namespace {

MusicBuffer numberedMusic(int32_t introFrames, int32_t totalFrames)
{
    MusicBuffer music;
    music.channelCount = 1;
    music.introFrames = introFrames;
    music.totalFrames = totalFrames;
    music.samples.resize(size_t(totalFrames));
    for (int32_t f = 0; f < totalFrames; ++f)
        music.samples[size_t(f)] = int16_t(f % 30000);
    return music;
}

struct FoldCase {
    const char* name;
    SectionLoop section;
    uint64_t base, position, expected;
};

TEST(SectionFold, NamesTheFrameHeard)
{
    const FoldCase cases[] = {
        {"no section", {}, 0, 123456, 123456},
        {"empty section", {500, 500}, 0, 900, 900},
        {"before the end", {1000, 2000}, 0, 1999, 1999},
        {"at the end: the start", {1000, 2000}, 0, 2000, 1000},
        {"two passes on", {1000, 2000}, 1500, 4250, 1250},
        {"from before the start", {1000, 2000}, 10, 2001, 1001},
        {"seeked past the end: unlooped", {1000, 2000}, 2000, 5000, 5000},
        {"a one-frame section", {7, 8}, 0, 100, 7},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(foldIntoSection(c.section, c.base, c.position), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(foldIntoSection(c.section, c.base, double(c.position) + 0.25), double(c.expected) + 0.25)
            << c.name;
    }
}

struct RingSectionCase {
    const char* name;
    int32_t intro, total;
    uint64_t from;
    SectionLoop section;
};

// The played stream as the ring hands it out against the stream a listener
// expects: from `from` to the section's end (when `from` lies before it),
// then the section over and over; every block inside the buffer, none longer
// than a block, and the ring's stream position the fold of what was played.
TEST(SectionRing, PlaysTheSectionOverAndOver)
{
    const RingSectionCase cases[] = {
        {"inside the intro", 9000, 20000, 100, {1000, 5000}},
        {"across the music's loop point", 9000, 20000, 8000, {8500, 12000}},
        {"across the loop part's wrap", 3000, 9000, 0, {7000, 12500}},
        {"in a later loop pass", 3000, 9000, 20000, {21000, 21100}},
        {"seeked before the start", 3000, 9000, 0, {4000, 4500}},
        {"seeked past the end", 3000, 9000, 6000, {1000, 2000}},
        {"shorter than a block, frame-long", 0, 4096, 10, {11, 12}},
        {"on block boundaries", 0, 40960, 0, {2048, 6144}},
    };
    for (const RingSectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicBuffer music = numberedMusic(c.intro, c.total);
        MusicRing ring(music);
        ring.seekStream(c.from, c.section);
        uint64_t unfolded = c.from;
        for (int i = 0; i < 300; ++i) {
            const WaveBlock* b = ring.fillNext();
            ASSERT_GE(b->frames, 1u);
            ASSERT_LE(b->frames, kBlockFrames);
            ASSERT_LE(int64_t(ring.frameOf(*b)) + b->frames, c.total);
            for (uint32_t f = 0; f < b->frames; ++f) {
                const uint64_t heard = foldIntoSection(c.section, c.from, unfolded + f);
                ASSERT_EQ(b->data[f], music.samples[size_t(musicFrameAt(music, heard))])
                    << "block " << i << " frame " << f << ": stream frame " << heard;
            }
            unfolded += b->frames;
            ASSERT_EQ(ring.streamPosition(), foldIntoSection(c.section, c.from, unfolded));
        }
    }
}

// A plain seek by buffer frame keeps the walk the ring always had.
TEST(SectionRing, ABufferSeekIsTheStreamsFirstPass)
{
    const MusicBuffer music = numberedMusic(3000, 9000);
    MusicRing ring(music);
    ring.seek(4000);
    EXPECT_EQ(ring.streamPosition(), 4000u);
    ring.fillNext();
    ring.fillNext();
    ring.fillNext();
    // Two whole blocks and the buffer's rest: the loop part's start next.
    EXPECT_EQ(ring.streamPosition(), 9000u);
    EXPECT_EQ(ring.readPosition(), 3000);
}

// The clock folds what the device has played since the seek, the picture
// (behind the music by the offset) as well as the music's own position.
TEST(SectionClock, ReadsTheFoldedPosition)
{
    FakeWaveOut fake;
    std::atomic<WaveOut*> device{&fake};
    const SectionLoop section{44100, 88200};
    const struct {
        int offsetMs;
        uint64_t base, played;
        uint32_t picture;
        double music;
    } cases[] = {
        {0, 50000, 0, 50000, 50000},
        {0, 50000, 38199, 88199, 88199},
        {0, 50000, 38200, 44100, 44100},
        {0, 50000, 38200 + 3 * 44100 + 7, 44107, 44107},
        {0, 100000, 50000, 150000, 150000},  // seeked past the end: unlooped
        {100, 50000, 38200, 83790, 44100},   // the picture jumps 100 ms after the music
        {100, 50000, 38200 + 4410, 44100, 48510},
    };
    for (const auto& c : cases) {
        AudioClock clock(&device, c.offsetMs);
        clock.seekTo(c.base, section);
        fake.setPosition(c.played);
        EXPECT_EQ(clock.framesPlayed(), c.picture) << c.base << " + " << c.played << ", " << c.offsetMs << " ms";
        EXPECT_DOUBLE_EQ(clock.position(), c.music) << c.base << " + " << c.played;
        EXPECT_EQ(clock.section(), section);
    }
    // A seek without a section clears it.
    AudioClock clock(&device, 0);
    clock.seekTo(50000, section);
    clock.seekTo(50000);
    fake.setPosition(40000);
    EXPECT_EQ(clock.framesPlayed(), 90000u);
}

}  // namespace
