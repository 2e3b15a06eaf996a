// scripts/render-parallel.sh with two local jobs: what it joins is what one
// run of the player writes. PNGs and audio.wav to the byte; a video with
// every frame, each nearest the single run's own, and the same sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gl/offline/shell_output.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlayer = VX_BINARY_DIR "/vantorix";
const std::string kScript = VX_SOURCE_DIR "/scripts/render-parallel.sh";

fs::path freshDir(const std::string& name)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / ("render-parallel-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `command` with bash in `dir` without a display (the build's music
// beside the player is found from anywhere); its stderr and "status N".
std::string runBash(const fs::path& dir, const std::string& command)
{
    std::ofstream(dir / "run.sh") << "cd \"" << dir.string() << "\"\n"
                                  << "unset DISPLAY WAYLAND_DISPLAY\n"
                                  << command << " 2>&1 | grep -v '^FONT:'\n"
                                  << "echo \"status ${PIPESTATUS[0]}\"\n";
    return shellOutput("bash \"" + (dir / "run.sh").string() + "\"");
}

TEST(RenderParallel, JoinedCaptureIsTheSingleCaptureByteForByte)
{
    const fs::path dir = freshDir("capture");
    // 24 fps: 1837.5 sound frames a picture, so the joins fall between samples.
    const std::string frames = "--mode 64x36 --fps 24 --start 40 --frames 5 --scale 0.25";
    std::string out = runBash(dir, kScript + " -j 2 -- --capture split " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_NE(std::string::npos, out.find("5 frames in 2 segments")) << out;
    out = runBash(dir, kPlayer + " --capture one " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "one"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(6u, names.size());  // five frames and audio.wav
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string single = bytes(dir / "one" / name);
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == bytes(dir / "split" / name));
    }
    EXPECT_EQ(6, std::distance(fs::directory_iterator(dir / "split"), fs::directory_iterator()));
}

// Decoded pictures (RGB24) or sound (16-bit) of a video.
std::string decoded(const fs::path& file, const char* stream, const char* format)
{
    return shellOutput("ffmpeg -nostdin -v error -i \"" + file.string() + "\" -map 0:" + stream + " -f " + format +
                       (std::string(stream) == "v" ? " -pix_fmt rgb24" : "") + " -");
}

double meanDifference(const std::string& a, size_t offsetA, const std::string& b, size_t offsetB, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(uint8_t(a[offsetA + i])) - int(uint8_t(b[offsetB + i])));
    return sum / double(n);
}

TEST(RenderParallel, JoinedVideoHasEveryFrameAndTheWholeSound)
{
    const fs::path dir = freshDir("record");
    constexpr int kFrames = 7, kW = 64, kH = 36;
    const std::string frames = "--mode 64x36 --fps 24 --start 40 --frames 7 --scale 0.25";
    std::string out = runBash(dir, kScript + " -j 2 -- --record split.mp4 " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    out = runBash(dir, kPlayer + " --record one.mp4 " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;

    // Every frame, at 24 per second from 0.
    EXPECT_EQ("0.000000\n0.041667\n0.083333\n0.125000\n0.166667\n0.208333\n0.250000\n",
              shellOutput("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 \"" +
                          (dir / "split.mp4").string() + "\" | sort -n"));
    const std::string joined = decoded(dir / "split.mp4", "v", "rawvideo");
    const std::string single = decoded(dir / "one.mp4", "v", "rawvideo");
    const size_t picture = size_t(kW) * kH * 3;
    ASSERT_EQ(picture * kFrames, joined.size());
    ASSERT_EQ(picture * kFrames, single.size());
    // Each joined frame lies nearest the single run's frame of the same number
    // (the segments are encoded apart, so not to the byte).
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        const double own = meanDifference(joined, picture * k, single, picture * k, picture);
        EXPECT_LT(own, 4.0);
        for (int other : {k - 1, k + 1})
            if (other >= 0 && other < kFrames)
                EXPECT_LT(own, meanDifference(joined, picture * k, single, picture * other, picture)) << other;
    }
    // The sound is encoded once from the whole range, as the single run does:
    // the same samples, so nothing is lost or shifted at the join.
    const std::string sound = decoded(dir / "split.mp4", "a", "s16le");
    ASSERT_GT(sound.size(), 20000u);  // 0.29 s of stereo
    EXPECT_TRUE(sound == decoded(dir / "one.mp4", "a", "s16le"));
}

// A segment that cannot be made is named, and nothing is written.
TEST(RenderParallel, AFailedSegmentIsNamedAndNothingIsWritten)
{
    const fs::path dir = freshDir("fails");
    struct Case {
        std::string command;
        const char* said;
        fs::path left;
    } cases[] = {
        {"VANTORIX=/bin/false " + kScript + " -j 2 -- --capture out --mode 64x36 --frames 4",
         "render-parallel: segment 0 (frames 0 to 1 from 0 s) did not finish", dir / "out"},
        {"VANTORIX=/bin/false " + kScript + " -j 2 -- --record out.mp4 --mode 64x36 --frames 4",
         "did not finish", dir / "out.mp4"},
        {kScript + " -j 2 -- --record out.mov --mode 64x36 --frames 4", "--record FILE must end in .mp4", dir / "out.mov"},
        {kScript + " -j 2 -- --capture - --mode 64x36 --frames 4", "give a folder", dir / "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string out = runBash(dir, c.command);
        EXPECT_NE(std::string::npos, out.find(c.said)) << out;
        EXPECT_EQ(std::string::npos, out.find("status 0")) << out;
        EXPECT_FALSE(fs::exists(c.left));
    }
}

}  // namespace
