// The sound track of a capture, end to end: music made with sox, decoded by
// the audio module's loader, and DIR/audio.wav compared with the stream the
// device would have played over the captured range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "offline/capture.h"
#include "audio/music_loader.h"
#include "unit/audio/ogg_fixtures.h"

namespace fs = std::filesystem;

namespace {

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};

Wav readWav(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wav w;
    if (b.size() < 44)
        return w;
    w.channels = b[22] | b[23] << 8;
    w.rate = b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24;
    w.bits = b[34] | b[35] << 8;
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<int16_t>(b[i] | b[i + 1] << 8));
    return w;
}

// 1.5 s of intro and 2 s of loop, different tones, stereo, in a fresh folder.
class CaptureSoundTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs them side by side.
        dir = fixtures::freshDir(std::string("capture-sound-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        music.introPath = (dir / "intro.ogg").string();
        music.loopPath = (dir / "loop.ogg").string();
        ASSERT_TRUE(fixtures::makeOgg(music.introPath, 66150, 2, 44100, "square 300"));
        ASSERT_TRUE(fixtures::makeOgg(music.loopPath, 88200, 2, 44100, "sine 440"));
        std::string error;
        ASSERT_TRUE(LoadMusic(music.introPath, music.loopPath, decoded, error)) << error;
        ASSERT_EQ(2, decoded.channelCount);
    }

    Options captureOf(const std::string& name, double start, double fps, long frames)
    {
        Options o;
        o.mode = RunMode::Capture;
        o.captureDir = (dir / name).string();
        o.displayMode = Size2{32, 18};
        o.startSeconds = start;
        o.fps = fps;
        o.frames = frames;
        return o;
    }

    fs::path dir;
    OfflineSetup music;
    MusicBuffer decoded;
};

TEST_F(CaptureSoundTrack, OneSecondFromZeroIsTheStartOfTheIntro)
{
    // One picture at 1 frame per second covers one second of sound.
    Options o = captureOf("from-zero", 0.0, 1.0, 1);
    ASSERT_EQ(0, runCapture(o, music));
    const Wav wav = readWav(fs::path(o.captureDir) / "audio.wav");
    EXPECT_EQ(2, wav.channels);
    EXPECT_EQ(44100, wav.rate);
    EXPECT_EQ(16, wav.bits);
    ASSERT_EQ(44100u * 2, wav.samples.size());
    ASSERT_GE(decoded.introFrames, 44100);
    const std::vector<int16_t> intro(decoded.samples.begin(), decoded.samples.begin() + 44100 * 2);
    EXPECT_TRUE(wav.samples == intro);
}

TEST_F(CaptureSoundTrack, StartInsideTheLoopHoldsTheLoopSamplesAcrossItsWrap)
{
    // 4.75 s into the stream: past the 1.5 s intro, 1.25 s into the second
    // pass of the 2 s loop; one second from there wraps to the loop's start.
    Options o = captureOf("in-loop", 4.75, 2.0, 2);
    ASSERT_EQ(0, runCapture(o, music));
    const Wav wav = readWav(fs::path(o.captureDir) / "audio.wav");
    ASSERT_EQ(44100u * 2, wav.samples.size());
    const uint64_t intro = static_cast<uint64_t>(decoded.introFrames);
    const uint64_t loop = static_cast<uint64_t>(decoded.totalFrames) - intro;
    ASSERT_EQ(88200u, loop);
    size_t wrong = 0;
    for (uint64_t i = 0; i < 44100; ++i) {
        const uint64_t frame = intro + (209475 + i - intro) % loop;  // 4.75 s = stream frame 209475
        for (int c = 0; c < 2; ++c)
            if (wav.samples[i * 2 + c] != decoded.samples[frame * 2 + c])
                ++wrong;
    }
    EXPECT_EQ(0u, wrong);
    // The range really crosses the wrap, and the two parts differ.
    EXPECT_GT((209475 - intro) % loop + 44100, loop);
    EXPECT_NE(0, decoded.samples[(intro + 100) * 2]);
}

TEST_F(CaptureSoundTrack, WithoutMusicTheCaptureWarnsAndWritesOnlyPictures)
{
    Options o = captureOf("no-music", 10.0, 30.0, 1);
    OfflineSetup none;
    none.introPath = (dir / "absent-intro.ogg").string();
    none.loopPath = (dir / "absent-loop.ogg").string();
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, runCapture(o, none));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(fs::path(o.captureDir) / "frame-000000.png"));
    EXPECT_FALSE(fs::exists(fs::path(o.captureDir) / "audio.wav"));
    EXPECT_NE(std::string::npos, err.find("AUDIO: ")) << err;
    EXPECT_NE(std::string::npos, err.find("capturing without sound (no audio.wav)")) << err;
    EXPECT_NE(std::string::npos, err.find("CAPTURE: 1 frame of 32x18 written to")) << err;
}

}  // namespace
