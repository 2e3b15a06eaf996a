// The capture's sound track: which stream frames lie under the pictures, and
// that audio.wav holds exactly those frames of the played stream (intro once,
// then the loop), without any decoding (the music here is made up in memory).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "offline/capture_sound.h"
#include "offline/offline_frame.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name)
{
    fs::path dir = fs::path(VX_TEST_DATA_DIR) / "capture-sound" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The samples of a WAV file written by the capture (44-byte header).
std::vector<int16_t> wavSamples(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return samples;
}

// Intro of `intro` frames, loop of `loop` frames; every sample different.
MusicBuffer madeUpMusic(int intro, int loop, int channels)
{
    MusicBuffer m;
    m.channelCount = channels;
    m.introFrames = intro;
    m.totalFrames = intro + loop;
    for (int i = 0; i < m.totalFrames * channels; ++i)
        m.samples.push_back(static_cast<int16_t>(i * 3 + 1));
    return m;
}

TEST(CaptureSound, RangeUsesThePicturesClock)
{
    struct Case {
        double start, fps;
        int64_t frames;
        uint64_t first, count;
    };
    const Case cases[] = {
        {0, 60, 60, 0, 44100},
        {0, 1, 1, 0, 44100},
        {4.5, 30, 3, 198450, 4410},
        {0, 30000.0 / 1001.0, 1, 0, 1471},  // 1471.47
        {0, 30000.0 / 1001.0, 2, 0, 2943},  // 2942.94: not twice 1471
        {44, 60, 1, 1940400, 735},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " s, " << c.fps << " fps, " << c.frames << " frames");
        const SoundRange r = captureSoundRange(c.start, c.fps, c.frames);
        EXPECT_EQ(c.first, r.first);
        EXPECT_EQ(c.count, r.count);
        // The track starts where the first picture's clock stands and ends
        // where the clock of the picture after the last one would.
        EXPECT_EQ(offlineClockFrames(c.start, c.fps, 0), r.first);
        EXPECT_EQ(offlineClockFrames(c.start, c.fps, c.frames), r.first + r.count);
    }
}

// A run split by time (each start the last one plus its frames / fps, as
// scripts/render-parallel.sh adds them): the ranges meet and add up to the
// single run's, to the sample. At 24 fps every other frame starts half-way
// between two samples, where a last bit decides the rounding.
TEST(CaptureSound, RangesOfASplitRunAddUpToTheWholeRun)
{
    for (const auto& [segments, perSegment] : {std::pair<int64_t, int64_t>{2, 3}, {11, 1}, {24, 1}, {7, 5}}) {
        SCOPED_TRACE(testing::Message() << segments << " segments of " << perSegment);
        const double start = 40, fps = 24;
        const SoundRange whole = captureSoundRange(start, fps, segments * perSegment);
        double t = start;
        uint64_t next = whole.first;
        for (int64_t i = 0; i < segments; ++i) {
            const SoundRange part = captureSoundRange(t, fps, perSegment);
            EXPECT_EQ(next, part.first) << "segment " << i;
            next = part.first + part.count;
            t += static_cast<double>(perSegment) / fps;
        }
        EXPECT_EQ(whole.first + whole.count, next);
    }
}

TEST(CaptureSound, TrackHoldsThePlayedStreamOfTheRange)
{
    struct Case {
        const char* name;
        int intro, loop, channels;
        uint64_t first, count;
    };
    const Case cases[] = {
        {"intro only", 10, 7, 2, 0, 6},
        {"into the loop", 10, 7, 2, 8, 9},
        {"loop wraps twice", 10, 7, 2, 12, 20},
        {"far into the loop", 10, 7, 1, 1000003, 11},
        {"no intro", 0, 5, 2, 3, 12},
        {"empty range", 10, 7, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicBuffer music = madeUpMusic(c.intro, c.loop, c.channels);
        const fs::path path = freshDir("range") / "audio.wav";
        std::string error;
        ASSERT_TRUE(writeCaptureSound(music, {c.first, c.count}, path.string(), &error)) << error;
        const std::vector<int16_t> got = wavSamples(path);
        ASSERT_EQ(c.count * c.channels, got.size());
        for (uint64_t i = 0; i < c.count; ++i) {
            const uint64_t played = c.first + i;
            const uint64_t frame =
                played < static_cast<uint64_t>(c.intro) ? played : c.intro + (played - c.intro) % c.loop;
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(music.samples[frame * c.channels + ch], got[i * c.channels + ch])
                    << "frame " << i << " channel " << ch;
        }
    }
}

TEST(CaptureSound, MissingMusicWarnsAndRemovesAnOldTrack)
{
    const fs::path dir = freshDir("missing");
    { std::ofstream(dir / "audio.wav") << "an older capture's sound"; }
    testing::internal::CaptureStderr();
    MusicBuffer music;
    const bool loaded =
        loadCaptureMusic((dir / "intro.ogg").string(), (dir / "loop.ogg").string(), dir.string(), &music);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(fs::exists(dir / "audio.wav"));
    EXPECT_EQ(0u, err.rfind("AUDIO: ", 0)) << err;
    EXPECT_NE(std::string::npos, err.find("intro.ogg")) << err;
    EXPECT_NE(std::string::npos, err.find("without sound")) << err;
}

// The track takes its name only when whole: a failed write leaves neither
// it nor its partial file, and an earlier track stays as it was.
TEST(CaptureSound, TheTrackIsWrittenBesideAndNamed)
{
    const fs::path dir = freshDir("beside");
    const MusicBuffer music = madeUpMusic(100, 50, 2);
    const fs::path path = dir / "audio.wav";
    std::string error;
    ASSERT_TRUE(writeCaptureSound(music, {0, 120}, path.string(), &error)) << error;
    EXPECT_EQ(44u + 120 * 4, fs::file_size(path));
    EXPECT_FALSE(fs::exists(partialCaptureSoundName(path.string())));
    // The partial name taken by a folder: the write fails, the track stays.
    fs::create_directories(partialCaptureSoundName(path.string()));
    EXPECT_FALSE(writeCaptureSound(music, {0, 60}, path.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(44u + 120 * 4, fs::file_size(path));
}

}  // namespace
