// --record: the frames of --capture and the music of the same range in one
// video file per container, checked from outside with ffprobe and ffmpeg:
// streams, codecs, frame count, rate and size; every decoded picture nearest
// to the PNG capture of its own frame; the decoded sound lined up with
// audio.wav. The show's targets are shrunk to the picture so that a frame
// costs milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "gl/offline/small_show.h"
#include "gl/offline/shell_output.h"
#include "offline/capture.h"
#include "offline/frame_files.h"
#include "offline/record.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 320, kH = 180;
constexpr double kFps = 30, kStart = 20;  // along the tube: the camera moves every frame
constexpr int kFrames = 60;

// ffprobe's view of each stream: key=value pairs.
std::vector<std::map<std::string, std::string>> probeStreams(const fs::path& file)
{
    const std::string out = shellOutput("ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,"
                                        "width,height,nb_read_frames,r_frame_rate,avg_frame_rate,pix_fmt,"
                                        "color_space,color_primaries,color_transfer,color_range,start_time,"
                                        "sample_rate,channels -of compact=p=0 \"" +
                                        file.string() + "\"");
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::map<std::string, std::string>& stream = streams.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '|');)
            if (size_t eq = field.find('='); eq != std::string::npos)
                stream[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return streams;
}

std::vector<uint8_t> loadRgb(const fs::path& path)
{
    int w = 0, h = 0, channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    std::vector<uint8_t> rgb;
    if (data && w == kW && h == kH)
        rgb.assign(data, data + size_t(kW) * kH * 3);
    stbi_image_free(data);
    return rgb;
}

double meanDifference(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(n);
}

// Left plus right of interleaved stereo 16-bit samples.
std::vector<double> mono(const int16_t* samples, size_t frames)
{
    std::vector<double> m(frames);
    for (size_t i = 0; i < frames; ++i)
        m[i] = double(samples[2 * i]) + samples[2 * i + 1];
    return m;
}

// The lag within ±maxLag at which `b` shifted best matches `a` (b[i + lag] ~ a[i]).
int bestLag(const std::vector<double>& a, const std::vector<double>& b, int maxLag)
{
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const long j = long(i) + lag;
            if (j < 0 || j >= long(b.size()))
                continue;
            dot += a[i] * b[size_t(j)];
            energy += b[size_t(j)] * b[size_t(j)];
        }
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

struct Container {
    const char* extension;
    const char* videoCodec;
    const char* audioCodec;
};

void PrintTo(const Container& c, std::ostream* out)
{
    *out << c.extension;
}

Options recordingOptions(RunMode mode, const std::string& target)
{
    Options o;
    o.mode = mode;
    (mode == RunMode::Capture ? o.captureDir : o.recordFile) = target;
    o.displayMode = Size2{kW, kH};
    o.fps = kFps;
    o.startSeconds = kStart;
    o.durationSeconds = kFrames / kFps;
    return o;
}

// Noise music (no period for the correlation to slip on) in a folder of the
// test's own, and the setup every run of the test shares.
OfflineSetup smallShowWithNoise(const fs::path& dir)
{
    OfflineSetup setup;
    setup.introPath = (dir / "intro.ogg").string();
    setup.loopPath = (dir / "loop.ogg").string();
    setup.adjustGraph = [](NodeGraph& graph) { shrinkShowTargets(graph, kW, kW * 810 / 1920); };
    EXPECT_TRUE(fixtures::makeOgg(setup.introPath, 66150, 2, 44100, "pinknoise"));
    EXPECT_TRUE(fixtures::makeOgg(setup.loopPath, 88200, 2, 44100, "brownnoise"));
    return setup;
}

class Recording : public ::testing::TestWithParam<Container> {
protected:
    void SetUp() override
    {
        dir_ = fixtures::freshDir(std::string("record-") + GetParam().extension);
        setup_ = smallShowWithNoise(dir_);
        ASSERT_EQ(0, runCapture(recordingOptions(RunMode::Capture, (dir_ / "png").string()), setup_));
    }

    fs::path dir_;
    OfflineSetup setup_;
};

TEST_P(Recording, HoldsTheCapturedFramesAndTheirSound)
{
    const Container c = GetParam();
    const fs::path file = dir_ / (std::string("show.") + c.extension);
    ASSERT_EQ(0, runRecord(recordingOptions(RunMode::Record, file.string()), setup_));
    EXPECT_FALSE(fs::exists(partialRecordingName(file.string())));

    const auto streams = probeStreams(file);
    ASSERT_EQ(2u, streams.size());
    auto video = streams[0], audio = streams[1];
    if (video["codec_type"] != "video")
        std::swap(video, audio);
    EXPECT_EQ("video", video["codec_type"]);
    EXPECT_EQ(c.videoCodec, video["codec_name"]);
    EXPECT_EQ("320", video["width"]);
    EXPECT_EQ("180", video["height"]);
    EXPECT_EQ("60", video["nb_read_frames"]);
    EXPECT_EQ("30/1", video["r_frame_rate"]);
    EXPECT_EQ("30/1", video["avg_frame_rate"]);
    EXPECT_EQ("yuv420p", video["pix_fmt"]);
    EXPECT_EQ("bt709", video["color_space"]);
    EXPECT_EQ("bt709", video["color_primaries"]);
    EXPECT_EQ("bt709", video["color_transfer"]);
    EXPECT_EQ("tv", video["color_range"]);
    EXPECT_NEAR(0.0, std::atof(video["start_time"].c_str()), 0.0005);
    EXPECT_EQ("audio", audio["codec_type"]);
    EXPECT_EQ(c.audioCodec, audio["codec_name"]);
    EXPECT_EQ("2", audio["channels"]);

    // Every picture is nearer to the capture of its own frame than to its neighbours'.
    const std::string pictures =
        shellOutput("ffmpeg -v error -i \"" + file.string() + "\" -map 0:v -f rawvideo -pix_fmt rgb24 -");
    const size_t bytes = size_t(kW) * kH * 3;
    ASSERT_EQ(bytes * kFrames, pictures.size());
    std::vector<std::vector<uint8_t>> png(kFrames);
    for (int k = 0; k < kFrames; ++k) {
        png[size_t(k)] = loadRgb(captureFrameFileName((dir_ / "png").string(), k));
        ASSERT_EQ(bytes, png[size_t(k)].size()) << k;
    }
    int misplaced = 0;
    for (int k = 0; k < kFrames; ++k) {
        const auto* decoded = reinterpret_cast<const uint8_t*>(pictures.data()) + size_t(k) * bytes;
        const double own = meanDifference(decoded, png[size_t(k)].data(), bytes);
        for (int other : {k - 1, k + 1})
            if (other >= 0 && other < kFrames && meanDifference(decoded, png[size_t(other)].data(), bytes) <= own) {
                ADD_FAILURE() << "picture " << k << " is as near to frame " << other << " as to its own";
                ++misplaced;
            }
    }
    EXPECT_EQ(0, misplaced);

    // The sound on the pictures' time line (first picture at 0), at 44.1 kHz,
    // against the capture's audio.wav of the same range.
    const std::string decodedSound =
        shellOutput("ffmpeg -v error -copyts -i \"" + file.string() +
                    "\" -map 0:a -af aresample=44100:async=1:first_pts=0 -ac 2 -f s16le -c:a pcm_s16le -");
    const std::vector<unsigned char> wav = fixtures::readBytes(dir_ / "png" / "audio.wav");
    ASSERT_GT(wav.size(), 44u);
    const size_t wavFrames = (wav.size() - 44) / 4;
    ASSERT_EQ(size_t(kFrames / kFps * 44100), wavFrames);
    const size_t soundFrames = decodedSound.size() / 4;
    // Not short: all of the range is there (codecs may pad the end by a frame).
    EXPECT_GE(soundFrames, wavFrames - 64);
    EXPECT_LE(soundFrames, wavFrames + 4096);
    const std::vector<double> expected = mono(reinterpret_cast<const int16_t*>(wav.data() + 44), wavFrames);
    const std::vector<double> got = mono(reinterpret_cast<const int16_t*>(decodedSound.data()), soundFrames);
    const int lag = bestLag(expected, got, 2205);
    EXPECT_LE(std::abs(lag), 44) << "the sound is " << lag << " samples off the pictures";
}

INSTANTIATE_TEST_SUITE_P(Containers, Recording,
                         ::testing::Values(Container{"mp4", "h264", "aac"}, Container{"mkv", "h264", "flac"},
                                           Container{"webm", "vp9", "opus"}),
                         [](const auto& info) { return std::string(info.param.extension); });

TEST(Record, WithoutMusicWarnsOnceAndWritesPicturesOnly)
{
    const fs::path dir = fixtures::freshDir("record-no-music");
    OfflineSetup setup;
    setup.introPath = (dir / "absent-intro.ogg").string();
    setup.loopPath = (dir / "absent-loop.ogg").string();
    setup.adjustGraph = [](NodeGraph& graph) { shrinkShowTargets(graph, 64, 27); };
    Options o = recordingOptions(RunMode::Record, (dir / "silent.mkv").string());
    o.displayMode = Size2{64, 36};
    o.durationSeconds.reset();
    o.frames = 3;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(0, runRecord(o, setup));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("AUDIO: ")) << err;
    EXPECT_EQ(err.find("AUDIO: "), err.rfind("AUDIO: ")) << err;
    EXPECT_NE(std::string::npos, err.find("RECORD: 3 frames of 64x36 without sound written to")) << err;
    const auto streams = probeStreams(dir / "silent.mkv");
    ASSERT_EQ(1u, streams.size());
    EXPECT_EQ("video", streams[0].at("codec_type"));
    EXPECT_EQ("3", streams[0].at("nb_read_frames"));
}

TEST(Record, RefusesBeforeRenderingWhatItCannotWrite)
{
    const fs::path dir = fixtures::freshDir("record-refusals");
    fs::create_directories(dir / "a-directory.mp4");
    std::ofstream(dir / "earlier.mkv") << "an earlier video";
    struct Case {
        std::string file;
        int status;
        std::vector<std::string> said;
        Size2 mode{kW, kH};
    };
    const Case cases[] = {
        {(dir / "no-such-folder" / "show.mp4").string(), 1, {"RECORD: cannot create", "no-such-folder"}},
        {(dir / "a-directory.mp4").string(), 1, {"RECORD: cannot create", "a-directory.mp4"}},
        // Without --overwrite an earlier video is not replaced.
        {(dir / "earlier.mkv").string(), 1, {"RECORD: ", "earlier.mkv already exists; add --overwrite to replace it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        bool rendered = false;
        OfflineSetup setup;
        setup.introPath = (dir / "absent.ogg").string();  // the sound is no reason to refuse
        setup.adjustGraph = [&rendered](NodeGraph&) { rendered = true; };
        Options o = recordingOptions(RunMode::Record, c.file);
        o.displayMode = c.mode;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(c.status, runRecord(o, setup));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(rendered);
        // One line of its own, after at most the warning about the music.
        if (err.rfind("AUDIO: ", 0) == 0)
            err = err.substr(err.find('\n') + 1);
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        for (const std::string& part : c.said)
            EXPECT_NE(std::string::npos, err.find(part)) << err;
        EXPECT_FALSE(fs::exists(partialRecordingName(c.file)));
    }
    EXPECT_TRUE(fs::is_directory(dir / "a-directory.mp4"));
    std::ifstream earlier(dir / "earlier.mkv");
    EXPECT_EQ("an earlier video", std::string(std::istreambuf_iterator<char>(earlier), {}));
}

// A write that fails once the pictures are coming (here the file-size limit
// of the shell, as a full disk would): one line, status 1, and neither the
// video nor its partial file left behind.
TEST(Record, AFailedWriteLeavesNoFileAndFails)
{
    const fs::path dir = fixtures::freshDir("record-write-fails");
    smallShowWithNoise(dir);  // the music, found in the working directory
    const fs::path file = dir / "show.mp4";
    std::ofstream(dir / "run.sh") << "cd \"" << dir.string() << "\"\n"
                                  << "ulimit -f 1\n"
                                  << "env -u DISPLAY " << VX_BINARY_DIR
                                  << "/vantorix --record show.mp4 --mode 64x36 --frames 3 2>&1 | grep -v '^FONT:'\n"
                                  << "echo \"status ${PIPESTATUS[0]}\"\n";
    const std::string out = shellOutput("bash \"" + (dir / "run.sh").string() + "\"");
    EXPECT_NE(std::string::npos, out.find("RECORD: cannot write (File too large)")) << out;
    EXPECT_NE(std::string::npos, out.find("status 1")) << out;
    EXPECT_EQ(0u, out.find("RECORD: the show draws into 1920x810 targets for this 64x36 picture")) << out;
    EXPECT_EQ(3, std::count(out.begin(), out.end(), '\n')) << out;  // the targets' note, the failure, the status
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(partialRecordingName(file.string())));
}

// On a terminal the progress line is drawn under the mode's own tag (the
// terminal is script's: a pseudo-terminal of its own).
TEST(Record, OnATerminalItsProgressLineSaysRecord)
{
    const fs::path dir = fixtures::freshDir("record-progress");
    smallShowWithNoise(dir);
    std::ofstream(dir / "run.sh") << "cd \"" << dir.string() << "\"\n"
                                  << "env -u DISPLAY " << VX_BINARY_DIR
                                  << "/vantorix --record show.mp4 --mode 64x36 --frames 3 --scale 0.25\n";
    const std::string out = shellOutput("script -qec \"bash '" + (dir / "run.sh").string() + "'\" /dev/null");
    EXPECT_NE(std::string::npos, out.find("\rRECORD: 3 of 3 frames")) << out;
    EXPECT_EQ(std::string::npos, out.find("CAPTURE:")) << out;
    EXPECT_TRUE(fs::exists(dir / "show.mp4")) << out;
}

}  // namespace
