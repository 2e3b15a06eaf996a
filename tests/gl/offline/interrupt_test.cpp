// SIGINT and SIGTERM stop every offline mode cleanly: the player runs as a
// child with the default signal dispositions, gets the signal once it has
// done some work, and must end at once with 130 or 143 and one line saying
// where it stopped, keeping what it finished (a whole video, whole PNGs and
// their sound) and nothing half-made.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <stb_image.h>

#include "offline/capture_sound.h"
#include "unit/app/run_process.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlayer = VX_BINARY_DIR "/vantorix";

fs::path freshDir(const std::string& name)
{
    const fs::path dir = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "interrupt" / name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Stopped {
    std::optional<int> status;
    std::string lastLine;
    std::vector<std::string> lines;  // all of stderr
    std::string out;
    long long done = -1;  // the frame it says it stopped at
};

// Runs the player in `dir` (its music is the build's, beside it), waits for
// `ready` and for the player to catch the signal, sends `signal` (then
// `second`, at once, when given) and waits for the end. Two of the same
// signal sent together can merge into one: a test of a second signal sends
// another kind.
Stopped stop(const fs::path& dir, const std::string& args, int signal, const std::function<bool()>& ready,
             int second = 0)
{
    ChildProcess child({"/bin/sh", "-c", "cd '" + dir.string() + "' && exec '" + kPlayer + "' " + args},
                       {"SDL_VIDEODRIVER=offscreen"});
    waitUntil([&] { return (ready() && child.catches(signal, kPlayer)) || !child.running(); }, 120);
    EXPECT_TRUE(child.running()) << "it ended before the signal: " << child.err();
    EXPECT_TRUE(child.catches(signal, kPlayer)) << "the signal would not reach its handler: " << child.err();
    kill(child.pid(), signal);
    if (second != 0)
        kill(child.pid(), second);
    Stopped s;
    // About a frame's time, and the closing of what is done (a loaded
    // machine takes longer).
    s.status = child.wait(60);
    s.lines = splitLines(child.err());
    s.lastLine = s.lines.empty() ? "" : s.lines.back();
    s.out = child.out();
    std::smatch m;
    if (std::regex_search(s.lastLine, m, std::regex("at frame ([0-9]+) of ([0-9]+)")))
        s.done = std::stoll(m[1]);
    return s;
}

bool fileAtLeast(const fs::path& path, uintmax_t bytes)
{
    std::error_code ec;
    return fs::file_size(path, ec) >= bytes && !ec;
}

std::string probe(const fs::path& video, const char* stream, const char* entry)
{
    const ProcessResult r = runProcess({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream,
                                        "-show_entries", std::string("stream=") + entry, "-of", "csv=p=0",
                                        video.string()});
    std::string text = r.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == ','))
        text.pop_back();
    return text;
}

const char* kLongRun = " --mode 320x136 --fps 30 --duration 120 --scale 0.25";

// The first line that starts with `start`, before the last line; or "".
std::string earlierLine(const Stopped& s, const std::string& start)
{
    for (size_t i = 0; i + 1 < s.lines.size(); ++i)
        if (s.lines[i].rfind(start, 0) == 0)
            return s.lines[i];
    return "";
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Interrupt, ARecordingStoppedOnceIsAWholeShorterVideo)
{
    const fs::path dir = freshDir("record");
    // --overwrite: the earlier video gives way to the shorter one.
    std::ofstream(dir / "show.mp4") << "an earlier video";
    const Stopped s = stop(dir, std::string("--record show.mp4 --overwrite") + kLongRun, SIGINT,
                           [&] { return fileAtLeast(dir / "show.mp4.partial", 30000); });
    ASSERT_EQ(s.status, 130) << s.lastLine;
    // Said at once, before the closing that can take seconds.
    const std::string finishing = earlierLine(s, "RECORD: SIGINT: finishing show.mp4 with the ");
    EXPECT_NE(finishing.find(" frames drawn; Ctrl-C again discards it"), std::string::npos) << s.lastLine;
    EXPECT_NE(s.lastLine.find("RECORD: stopped by SIGINT at frame "), std::string::npos) << s.lastLine;
    EXPECT_NE(s.lastLine.find(" of 3600; show.mp4 holds the "), std::string::npos) << s.lastLine;
    ASSERT_GT(s.done, 0);
    EXPECT_FALSE(fs::exists(dir / "show.mp4.partial"));
    ASSERT_TRUE(fs::exists(dir / "show.mp4"));
    EXPECT_EQ(probe(dir / "show.mp4", "v:0", "nb_read_frames"), std::to_string(s.done));
    // The sound ends with the pictures (to within one AAC frame of 1024 samples).
    const double video = std::stod(probe(dir / "show.mp4", "v:0", "duration"));
    const double sound = std::stod(probe(dir / "show.mp4", "a:0", "duration"));
    EXPECT_NEAR(video, s.done / 30.0, 1e-3);
    EXPECT_NEAR(sound, video, 1024.0 / 44100.0 + 1e-3);
}

TEST(Interrupt, ASecondSignalGivesUpAndLeavesNoVideo)
{
    const fs::path dir = freshDir("record_twice");
    // The second signal comes before the first one's stop is done.
    const Stopped s = stop(dir, std::string("--record show.mkv") + kLongRun, SIGINT,
                           [&] { return fileAtLeast(dir / "show.mkv.partial", 30000); }, SIGTERM);
    // The status is the one of whichever the process took second.
    EXPECT_TRUE(s.status == 130 || s.status == 143) << s.lastLine;
    EXPECT_FALSE(fs::exists(dir / "show.mkv.partial"));
    EXPECT_FALSE(fs::exists(dir / "show.mkv"));
    // And it says what it did.
    EXPECT_TRUE(std::regex_match(s.lastLine, std::regex("RECORD: SIG(INT|TERM) again: the unfinished video "
                                                        "discarded; no show.mkv written")))
        << s.lastLine;
}

// Stopped before its first frame (here while the show starts), a recording
// has nothing to keep: no file, and an earlier one stays as it was.
TEST(Interrupt, ARecordingStoppedBeforeItsFirstFrameLeavesTheEarlierFile)
{
    const fs::path dir = freshDir("record_at_start");
    std::ofstream(dir / "show.mp4") << "an earlier video";
    // The partial file is opened before the show starts, which takes a second.
    const Stopped s = stop(dir, std::string("--record show.mp4 --overwrite") + kLongRun, SIGTERM,
                           [&] { return fs::exists(dir / "show.mp4.partial"); });
    ASSERT_EQ(s.status, 143) << s.lastLine;
    ASSERT_EQ(s.done, 0) << s.lastLine;
    EXPECT_EQ(s.lastLine, "RECORD: stopped by SIGTERM at frame 0 of 3600; the earlier show.mp4 is as it was");
    // Before the last line only the note on the targets' size.
    for (size_t i = 0; i + 1 < s.lines.size(); ++i) {
        if (s.lines[i].rfind("RECORD: ", 0) == 0) {
            EXPECT_EQ(0u, s.lines[i].rfind("RECORD: the show draws into ", 0)) << "nothing is finishing: " << s.lines[i];
        }
    }
    EXPECT_EQ(bytesOf(dir / "show.mp4"), "an earlier video");
    EXPECT_FALSE(fs::exists(dir / "show.mp4.partial"));
}

// The pictures in a capture's folder, each a whole PNG; anything else there
// but audio.wav (a .partial) fails the test.
long long wholePictures(const fs::path& frames)
{
    long long pictures = 0;
    for (const auto& entry : fs::directory_iterator(frames)) {
        const std::string name = entry.path().filename().string();
        if (name == kCaptureSoundFile)
            continue;
        EXPECT_EQ(entry.path().extension(), ".png") << name << ": nothing half-made is left";
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(entry.path().c_str(), &w, &h, &channels, 0);
        EXPECT_NE(pixels, nullptr) << name;
        stbi_image_free(pixels);
        ++pictures;
    }
    return pictures;
}

TEST(Interrupt, ACaptureKeepsWholeFramesAndTheirSound)
{
    const fs::path dir = freshDir("capture");
    const Stopped s = stop(dir, std::string("--capture frames") + kLongRun, SIGTERM,
                           [&] { return fs::exists(dir / "frames" / "frame-000005.png"); });
    ASSERT_EQ(s.status, 143) << s.lastLine;
    EXPECT_NE(s.lastLine.find("CAPTURE: stopped by SIGTERM at frame "), std::string::npos) << s.lastLine;
    EXPECT_NE(s.lastLine.find("audio.wav of their range kept in frames"), std::string::npos) << s.lastLine;
    ASSERT_GT(s.done, 0);
    EXPECT_EQ(wholePictures(dir / "frames"), s.done);
    // A 44-byte header and 16-bit stereo frames (the build's music is stereo).
    const SoundRange range = captureSoundRange(0, 30, s.done);
    EXPECT_EQ(fs::file_size(dir / "frames" / kCaptureSoundFile), 44 + range.count * 4);
}

// A second signal while a capture stops: the whole frames stay, and no track
// longer than they are (nor half a track) beside them.
TEST(Interrupt, ACaptureStoppedTwiceLeavesNoLongerTrack)
{
    const fs::path dir = freshDir("capture_twice");
    const Stopped s = stop(dir, std::string("--capture frames") + kLongRun, SIGINT,
                           [&] { return fs::exists(dir / "frames" / "frame-000003.png"); }, SIGTERM);
    EXPECT_TRUE(s.status == 130 || s.status == 143) << s.lastLine;
    EXPECT_TRUE(std::regex_match(s.lastLine, std::regex("CAPTURE: SIG(INT|TERM) again: .*"))) << s.lastLine;
    const long long pictures = wholePictures(dir / "frames");
    ASSERT_GT(pictures, 0);
    const fs::path wav = dir / "frames" / kCaptureSoundFile;
    if (fs::exists(wav)) {
        EXPECT_EQ(fs::file_size(wav), 44 + captureSoundRange(0, 30, pictures).count * 4);
    }
}

// The other modes: the status, the line, and for raw pictures whole frames.
TEST(Interrupt, EveryOtherModeStopsWithItsLine)
{
    struct Case {
        const char* args;
        int signal;
        const char* line;
        double wait;  // seconds of work before the signal: a moment is enough,
                      // stop() has already waited for the start-up
    };
    const Case cases[] = {
        {"--capture - --mode 64x28 --fps 30 --duration 600 --scale 0.25", SIGINT, "CAPTURE: stopped by SIGINT at frame ",
         0.5},
        {"--capture nodes --node 3 --frames 100000", SIGTERM, "CAPTURE: stopped by SIGTERM at frame ", 0.5},
        {"--benchmark --scale 0.25 --frames 100000", SIGINT, "BENCHMARK: stopped by SIGINT at frame ", 0.5},
        {"--measure-clock 60 --silent", SIGTERM, "MEASURE: stopped by SIGTERM", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path dir = freshDir("modes");
        // Some work on top of the start-up, which stop() waits for itself.
        const auto start = std::chrono::steady_clock::now();
        const Stopped s = stop(dir, c.args, c.signal, [&] {
            return std::chrono::steady_clock::now() - start > std::chrono::duration<double>(c.wait);
        });
        EXPECT_EQ(s.status, c.signal == SIGINT ? 130 : 143) << s.lastLine;
        EXPECT_EQ(s.lastLine.rfind(c.line, 0), 0u) << s.lastLine;
        if (std::string(c.args).rfind("--capture -", 0) == 0) {
            EXPECT_EQ(s.out.size(), static_cast<size_t>(s.done) * 64 * 28 * 4) << "whole pictures only";
        }
    }
}

}  // namespace
