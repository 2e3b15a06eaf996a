// --capture: frames of the show rendered offline on a fixed clock into PNGs
// of exactly the requested size, letterboxed like the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image.h>

#include "gl/offline/shell_output.h"
#include "offline/frame_files.h"
#include "offline/modes.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "render/operators.h"
#include "show/show_session.h"
#include "test_paths.h"
#include "unit/audio/ogg_fixtures.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top-down

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Mean of r + g + b over rows [y0, y1).
    double meanBrightness(int y0, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x)
                sum += at(x, y)[0] + at(x, y)[1] + at(x, y)[2];
        return sum / (static_cast<double>(y1 - y0) * width);
    }
};

Picture loadPng(const fs::path& path)
{
    Picture p;
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (data) {
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

// A fresh folder for one test's frames.
fs::path freshDir(const std::string& name)
{
    fs::path dir = fs::path(VX_TEST_DATA_DIR) / ("capture-" + name);
    fs::remove_all(dir);
    return dir;
}

Options captureOptions(const fs::path& dir, int w, int h, double start, long frames)
{
    Options o;
    o.mode = RunMode::Capture;
    o.captureDir = dir.string();
    o.displayMode = Size2{w, h};
    o.startSeconds = start;
    o.frames = frames;
    return o;
}

// 192 x 108: the picture is 192 x 81, 13 rows above the bottom (13.5
// truncated), so rows 14 to 94 from the top.
constexpr int kW = 192, kH = 108, kTop = 14, kPicture = 81;

TEST(Capture, FrameAtFourAndAHalfSecondsHasBarsAndTheSceneBetween)
{
    fs::path dir = freshDir("bars");
    ASSERT_EQ(0, runCapture(captureOptions(dir, kW, kH, 4.5, 1)));
    Picture p = loadPng(dir / "frame-000000.png");
    ASSERT_EQ(kW, p.width);
    ASSERT_EQ(kH, p.height);
    // Black bars above and below, cleared as a whole.
    EXPECT_EQ(0.0, p.meanBrightness(0, kTop));
    EXPECT_EQ(0.0, p.meanBrightness(kTop + kPicture, kH));
    // The scene fills every row between them (the floor grid at this moment).
    for (int y = kTop; y < kTop + kPicture; ++y)
        EXPECT_GT(p.meanBrightness(y, y + 1), 20.0) << "row " << y;
    EXPECT_FALSE(fs::exists(dir / "frame-000001.png"));
}

TEST(Capture, TheShowFadesInFromAlmostBlack)
{
    // Frames at 0 s and 4.5 s of one capture: the fade's gain is about 0.054
    // at 0 and 0.875 later. The second frame must show its own moment, not
    // the first frame's (graph time 0 is also every node's initial memory).
    fs::path dir = freshDir("fade");
    Options o = captureOptions(dir, kW, kH, 0.0, 2);
    o.fps = 1.0 / 4.5;
    ASSERT_EQ(0, runCapture(o));
    Picture start = loadPng(dir / "frame-000000.png");
    Picture later = loadPng(dir / "frame-000001.png");
    ASSERT_EQ(kW, start.width);
    ASSERT_EQ(kW, later.width);
    const double dark = start.meanBrightness(kTop, kTop + kPicture);
    const double bright = later.meanBrightness(kTop, kTop + kPicture);
    EXPECT_GT(bright, 150.0);
    EXPECT_LT(dark, 0.5 * bright) << dark << " vs " << bright;

    // The same moment captured on its own gives the same picture.
    fs::path alone = freshDir("fade-alone");
    ASSERT_EQ(0, runCapture(captureOptions(alone, kW, kH, 4.5, 1)));
    EXPECT_NEAR(bright, loadPng(alone / "frame-000000.png").meanBrightness(kTop, kTop + kPicture), 3.0);
}

TEST(Capture, NamesFramesInOrderAndCountsADuration)
{
    fs::path dir = freshDir("count") / "nested";
    Options o = captureOptions(dir, 40, 30, 10.0, 0);
    o.frames.reset();
    o.durationSeconds = 0.05;
    o.fps = 60;  // 3 frames
    ASSERT_EQ(0, runCapture(o));
    for (int k = 0; k < 3; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        Picture p = loadPng(dir / name);
        EXPECT_EQ(40, p.width) << name;
        EXPECT_EQ(30, p.height) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "frame-000003.png"));
}

TEST(Capture, RefusesWhatItCannotDo)
{
    fs::path file = freshDir("not-a-dir");
    fs::create_directories(file.parent_path());
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(nullptr, f); std::fclose(f); }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, runCapture(captureOptions(file, 16, 16, 0, 1)));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("CAPTURE: cannot create the directory")) << err;
    fs::remove(file);
}

// Everything the program writes to standard output for `args`, run without a
// display server.
std::string standardOutputOf(const std::string& args)
{
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + VX_BINARY_DIR +
                                "/vantorix " + args + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(0, pclose(pipe)) << args;
    return out;
}

TEST(Capture, RawFramesOnStandardOutputMatchThePngs)
{
    constexpr int w = 64, h = 36;
    const std::string raw = standardOutputOf("--capture - --mode 64x36 --frames 2 --start 44");
    ASSERT_EQ(static_cast<size_t>(2 * w * h * 4), raw.size());

    fs::path dir = freshDir("raw-vs-png");
    ASSERT_EQ(0, runCapture(captureOptions(dir, w, h, 44.0, 2)));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        Picture png = loadPng(dir / (k == 0 ? "frame-000000.png" : "frame-000001.png"));
        ASSERT_EQ(w, png.width);
        ASSERT_EQ(h, png.height);
        const uint8_t* frame = reinterpret_cast<const uint8_t*>(raw.data()) + static_cast<size_t>(k) * w * h * 4;
        size_t different = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* px = frame + (static_cast<size_t>(y) * w + x) * 4;
                if (px[0] != png.at(x, y)[0] || px[1] != png.at(x, y)[1] || px[2] != png.at(x, y)[2] || px[3] != 255)
                    ++different;
            }
        EXPECT_EQ(0u, different);
        // Top row first: the letterbox bar at the top is black, the picture below is not.
        EXPECT_EQ(0.0, png.meanBrightness(0, 4));
        EXPECT_GT(png.meanBrightness(h / 2, h / 2 + 1), 0.0);
    }
}

TEST(Capture, SameFrameCapturedTwiceGivesIdenticalBytes)
{
    // Frame 0 at 44 s on its own and as the first of two frames: grain and
    // dither come from the frame number, so nothing may differ.
    fs::path once = freshDir("same-once");
    fs::path twice = freshDir("same-twice");
    ASSERT_EQ(0, runCapture(captureOptions(once, 64, 36, 44.0, 1)));
    ASSERT_EQ(0, runCapture(captureOptions(twice, 64, 36, 44.0, 2)));
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string a = bytes(once / "frame-000000.png");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == bytes(twice / "frame-000000.png"));
    // The next frame is another moment and another grain.
    EXPECT_FALSE(a == bytes(twice / "frame-000001.png"));
}

const std::string kPlayer = std::string(VX_BINARY_DIR) + "/vantorix";

// The capture's lines on stderr and its status, run by a shell in `dir`
// with `setup` before it (a file-size limit, say), by `program`.
std::string captureThroughShell(const fs::path& dir, const std::string& setup, const std::string& args,
                                const std::string& program = kPlayer)
{
    std::ofstream(dir / "run.sh") << "cd \"" << dir.string() << "\"\n"
                                  << setup << "\n"
                                  << "env -u DISPLAY -u WAYLAND_DISPLAY " << program << " --capture "
                                  << args << " 2>&1 | grep -v -e '^FONT:' -e '^AUDIO:'\n"
                                  << "echo \"status ${PIPESTATUS[0]}\"\n";
    return shellOutput("bash \"" + (dir / "run.sh").string() + "\"");
}

std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A second capture into a folder never mixes with the first: refused as it
// stands, and with --overwrite the folder holds exactly the new frames.
TEST(Capture, AFolderHoldsOneCaptureOnly)
{
    const fs::path dir = freshDir("again");
    fs::create_directories(dir);
    std::string out = captureThroughShell(dir, "", "out --mode 32x18 --fps 10 --frames 3");
    EXPECT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_EQ((std::vector<std::string>{"audio.wav", "frame-000000.png", "frame-000001.png", "frame-000002.png"}),
              filesIn(dir / "out"));

    out = captureThroughShell(dir, "", "out --mode 32x18 --fps 10 --frames 1");
    EXPECT_EQ("CAPTURE: out already holds 3 frames and audio.wav of an earlier capture; add --overwrite to replace "
              "them, or capture into another folder\nstatus 1\n",
              out);
    EXPECT_EQ(4u, filesIn(dir / "out").size());

    out = captureThroughShell(dir, "", "out --mode 32x18 --fps 10 --frames 1 --overwrite");
    EXPECT_EQ(0u, out.find("CAPTURE: removed the 3 frames and audio.wav of an earlier capture from out\n")) << out;
    EXPECT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_EQ((std::vector<std::string>{"audio.wav", "frame-000000.png"}), filesIn(dir / "out"));
}

// Targets wider than the picture (the default 1920x810 for a small mode)
// get one line, once however many frames, naming --scale screen; targets no
// wider than the picture none.
TEST(Capture, SaysOnceWhenTheTargetsAreWiderThanThePicture)
{
    const std::string note = "CAPTURE: the show draws into ";
    struct Case {
        const char* args;
        const char* said;  // "" for no line
    } cases[] = {
        {"out --mode 64x36 --fps 10 --frames 3",
         "CAPTURE: the show draws into 1920x810 targets for this 64x36 picture; --scale screen draws them at the "
         "picture's own size (64x27) in a fraction of the time, the frames then a little different\n"},
        {"out --mode 64x36 --fps 10 --frames 1 --scale 0.25", "into 480x203 targets for this 64x36 picture"},
        {"out --mode 64x36 --fps 10 --frames 1 --scale screen", ""},
        {"out --mode 480x270 --fps 10 --frames 1 --scale 0.25", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path dir = freshDir("wide-targets");
        fs::create_directories(dir);
        const std::string out = captureThroughShell(dir, "", c.args);
        EXPECT_NE(std::string::npos, out.find("status 0")) << out;
        size_t notes = 0;
        for (size_t at = out.find(note); at != std::string::npos; at = out.find(note, at + 1))
            ++notes;
        EXPECT_EQ(*c.said ? 1u : 0u, notes) << out;
        EXPECT_NE(std::string::npos, out.find(c.said)) << out;
    }
}

// A capture that cannot start (here an OpenGL below 4.3) leaves nothing: no
// folder it made, nested ones included, so the next try is not refused as
// an earlier capture; a folder that was there already stays, empty.
TEST(Capture, AStartThatFailsLeavesNothingBehind)
{
    using Names = std::vector<std::string>;
    const Names frames = {"frame-000000.png", "frame-000001.png"};
    const Names withSound = {"audio.wav", "frame-000000.png", "frame-000001.png"};
    struct Case {
        const char* folder;
        Names before;  // folders made before the capture
        Names after;   // what is left in the test's folder after it failed
        const char* more;
        Names written;  // what the capture then writes
    } cases[] = {
        {"out", {}, {}, "--mode 32x18", withSound},
        {"deep/er/out", {}, {}, "--mode 32x18", withSound},
        {"out", {"out"}, {"out"}, "--mode 32x18", withSound},
        {"kept/out", {"kept"}, {"kept"}, "--mode 32x18", withSound},
        {"node/out", {}, {}, "--node 3 --scale 0.25", frames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.more);
        const fs::path dir = freshDir("no-start");
        fs::create_directories(dir);
        for (const std::string& folder : c.before)
            fs::create_directories(dir / folder);
        const std::string args = std::string(c.folder) + " " + c.more + " --fps 10 --frames 2";
        std::string out = captureThroughShell(dir, "export MESA_GL_VERSION_OVERRIDE=3.3", args);
        EXPECT_NE(std::string::npos, out.find("GL: OpenGL 4.3 or later is required")) << out;
        EXPECT_NE(std::string::npos, out.find("status 1")) << out;
        Names left;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename() != "run.sh")
                left.push_back(fs::relative(entry.path(), dir).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(c.after, left);
        out = captureThroughShell(dir, "", args);
        EXPECT_NE(std::string::npos, out.find("status 0")) << out;
        EXPECT_EQ(c.written, filesIn(dir / c.folder));
    }
}

// A frame that cannot be written (here the shell's file-size limit, as a
// full disk would do): one line saying what stays, status 1, and no track
// longer than the frames kept.
TEST(Capture, AFailedWriteSaysWhatItLeaves)
{
    struct Case {
        const char* name;
        bool music;        // the build's music, or (a copy of the program away from it) none
        const char* args;  // the frames after the first are too big to write
        const char* said;
        std::vector<std::string> left;
    } cases[] = {
        // At 320x180 the picture at 0 s is 53 KB, those at 4 and 4.5 s over 70 KB:
        // the limit is 60 KB. A thousandth of a second of sound fits.
        {"no frame fits", true, "out --mode 320x180 --start 4.5 --fps 1000 --frames 3",
         " after 0 of 3 frames; nothing kept in out\n", {}},
        // Without music, the black first frame fits and the second does not.
        {"the first frame fits", false, "out --mode 320x180 --start 0 --fps 0.25 --frames 3",
         " after 1 of 3 frames; 1 frame kept in out\n", {"frame-000000.png"}},
        // With it, the first frame's four seconds of sound do not fit either.
        {"the first frame fits, its sound does not", true, "out --mode 320x180 --start 0 --fps 0.25 --frames 3",
         " after 1 of 3 frames; 1 frame (no audio.wav: cannot write out/audio.wav.partial (File too large)) kept "
         "in out\n",
         {"frame-000000.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir("full");
        fs::create_directories(dir / "bin");
        std::string program = kPlayer, setup = "ulimit -f 60";
        if (!c.music) {
            fs::copy_file(kPlayer, dir / "bin" / "vantorix");
            program = (dir / "bin" / "vantorix").string();
            setup += "\nexport XDG_DATA_HOME=\"" + dir.string() + "\"";
        }
        const std::string out = captureThroughShell(dir, setup, c.args, program);
        EXPECT_EQ(0u, out.find("CAPTURE: the show draws into 1920x810 targets")) << out;
        EXPECT_NE(std::string::npos, out.find(std::string(c.said) + "status 1\n")) << out;
        EXPECT_EQ(3, std::count(out.begin(), out.end(), '\n')) << out;  // the targets' note, the failure, the status
        if (c.left.empty()) {
            EXPECT_FALSE(fs::exists(dir / "out")) << "nothing kept, the folder it made neither";
        } else {
            EXPECT_EQ(c.left, filesIn(dir / "out"));
        }
    }
}

// Music in the working directory that does not load gives way to the next
// place as missing music does; a capture whose music cannot give its sound
// stops with status 2 and leaves nothing, never a capture without sound.
TEST(Capture, MusicThatDoesNotLoadGivesWayOrStopsTheCapture)
{
    enum Music { BrokenHere, BrokenOnly, AtOdds };
    struct Case {
        const char* name;
        Music music;
        const char* mode;  // --capture or --record, and its output
        int status;
        std::vector<std::string> said;  // parts of the lines on stderr
        std::vector<std::string> left;  // the files in the folder afterwards
    } cases[] = {
        {"a broken loop.ogg here, the build's pair beside the program", BrokenHere, "--capture out", 0,
         {"AUDIO: the working directory (", "has intro.ogg and loop.ogg, but \"loop.ogg\": not an Ogg file; passed "
          "over\n", "CAPTURE: 2 frames of 32x18 and audio.wav written to out\n"},
         {"intro.ogg", "loop.ogg", "out", "out/audio.wav", "out/frame-000000.png", "out/frame-000001.png"}},
        {"a broken pair and no other", BrokenOnly, "--capture out", 2,
         {"passed over\n", "; stopped rather than run without the sound it was to have (mend the pair or move it "
          "away)\n"},
         {"intro.ogg", "loop.ogg"}},
        // Both files open, but their channels are at odds: only the load finds out.
        {"a pair that does not go together", AtOdds, "--capture out", 2,
         {"\"intro.ogg\" has 2 channels but \"loop.ogg\" has 3", "; stopped rather than run without"},
         {"intro.ogg", "loop.ogg"}},
        {"a pair that does not go together, recorded", AtOdds, "--record show.mkv", 2,
         {"; stopped rather than run without"}, {"intro.ogg", "loop.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = freshDir("music-fails");
        fs::create_directories(dir / "here");
        std::string program = kPlayer, setup;
        if (c.music == BrokenOnly) {
            fs::create_directories(dir / "bin");
            fs::copy_file(kPlayer, dir / "bin" / "vantorix");
            program = (dir / "bin" / "vantorix").string();
            setup = "export XDG_DATA_HOME=\"" + dir.string() + "\"";
        }
        ASSERT_TRUE(fixtures::makeOgg(dir / "here" / "intro.ogg", 4410, 2));
        if (c.music == AtOdds)
            ASSERT_TRUE(fixtures::makeOgg(dir / "here" / "loop.ogg", 4410, 3));
        else
            std::ofstream(dir / "here" / "loop.ogg") << "not ogg";
        std::ofstream(dir / "run.sh") << "cd \"" << (dir / "here").string() << "\"\n"
                                      << setup << "\n"
                                      << "env -u DISPLAY -u WAYLAND_DISPLAY " << program << " " << c.mode
                                      << " --mode 32x18 --fps 10 --frames 2 --scale 0.25 2>&1\n"
                                      << "echo \"status $?\"\n";
        const std::string out = shellOutput("bash \"" + (dir / "run.sh").string() + "\"");
        EXPECT_NE(std::string::npos, out.find("status " + std::to_string(c.status) + "\n")) << out;
        for (const std::string& part : c.said)
            EXPECT_NE(std::string::npos, out.find(part)) << part << "\n" << out;
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "here"))
            left.push_back(fs::relative(entry.path(), dir / "here").generic_string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(c.left, left);
    }
}

TEST(Capture, RawOutputRefusesATerminalAndReportsAClosedPipe)
{
    const std::string& vantorix = kPlayer;
    // A reader that stops after 100 bytes: a message and status 1, not a
    // silent death by SIGPIPE.
    const fs::path dir = freshDir("closed-pipe");
    fs::create_directories(dir);
    const std::string err = (dir / "err").string(), status = (dir / "status").string();
    shellOutput("(" + vantorix + " --capture - --mode 64x36 --frames 30 2>" + err + "; echo $? >" + status +
                ") | head -c 100 >/dev/null");
    EXPECT_EQ("1\n", shellOutput("cat " + status));
    const std::string message = shellOutput("cat " + err);
    EXPECT_NE(std::string::npos, message.find("CAPTURE: cannot write to the output stream (Broken pipe) after"))
        << message;

    // Standard output on a terminal (script gives the program a pseudo-terminal):
    // binary output is refused, whether raw pictures or a PNG.
    for (const auto& [args, said] : {std::pair<std::string, std::string>{"--capture - --mode 64x36 --frames 1",
                                                                         "CAPTURE: --capture - writes raw pictures"},
                                     {"--render-program 30 --size 16x16 --out -",
                                      "RENDER: --out - writes a PNG to standard output"}}) {
        SCOPED_TRACE(args);
        const std::string tty =
            shellOutput("script -qec \"" + vantorix + " " + args + "\" /dev/null; echo \"status $?\"");
        EXPECT_NE(std::string::npos, tty.find(said)) << tty;
        EXPECT_NE(std::string::npos, tty.find("status 2")) << tty;
        EXPECT_EQ(std::string::npos, tty.find("\x89PNG")) << "no picture bytes on the terminal: " << tty;
    }
}

TEST(OfflineFrame, ClockCountIsRoundedToTheNearestFrame)
{
    struct Case {
        double start, fps;
        int64_t k;
        uint32_t frames;
    };
    const Case cases[] = {
        {0, 60, 0, 0},
        {4.5, 60, 0, 198450},
        {0, 60, 1, 735},
        {0, 30000.0 / 1001.0, 1, 1471},  // 1471.47
        {0, 30000.0 / 1001.0, 2, 2943},  // 2942.94
        {128, 1, 3, 5777100},
        {1e18, 1, 0, 4294967295u},  // held at the largest count, not wrapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frames, offlineClockFrames(c.start, c.fps, c.k)) << c.start << " " << c.fps << " " << c.k;
}

// Frame k of a run from START is frame round(START x FPS) + k of a run from
// 0: the same number, and, when START lies on that run's frame grid, the same
// clock count to the last bit, whatever the rounding of START itself.
TEST(OfflineFrame, ARunFromLaterIsTheRunFromZeroFurtherOn)
{
    const struct {
        double fps;
        int64_t later;  // the frame the second run starts at
    } cases[] = {{60, 3600}, {24, 1537}, {30000.0 / 1001.0, 1799}, {0.25, 3}, {7, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const double start = static_cast<double>(c.later) / c.fps;
        for (int64_t k : {0, 1, 2, 999}) {
            EXPECT_EQ(c.later + k, offlineFrameNumber(start, c.fps, k));
            EXPECT_EQ(offlineClockFrames(0.0, c.fps, c.later + k), offlineClockFrames(start, c.fps, k)) << k;
        }
    }
    // Between two frames the clock keeps the moment asked for; the number is
    // the nearest frame's.
    EXPECT_EQ(198450u, offlineClockFrames(4.5, 1, 0));
    EXPECT_EQ(5, offlineFrameNumber(4.5, 1, 0));  // 4.5 rounds to 5
    EXPECT_EQ(4, offlineFrameNumber(4.4, 1, 0));
}

// A capture split in two by time gives the same files as one capture.
TEST(Capture, ASplitCaptureIsTheSameBytesAsOneCapture)
{
    const fs::path one = freshDir("split-one"), first = freshDir("split-first"), second = freshDir("split-second");
    auto options = [](const fs::path& dir, double start, long frames) {
        Options o = captureOptions(dir, 64, 36, start, frames);
        o.fps = 24;
        return o;
    };
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(0, runCapture(options(one, 40.0, 5)));
    ASSERT_EQ(0, runCapture(options(first, 40.0, 2)));
    ASSERT_EQ(0, runCapture(options(second, 40.0 + 2.0 / 24.0, 3)));
    ::testing::internal::GetCapturedStderr();
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const std::string whole = bytes(captureFrameFileName(one.string(), k));
        ASSERT_FALSE(whole.empty());
        const std::string part = k < 2 ? bytes(captureFrameFileName(first.string(), k))
                                       : bytes(captureFrameFileName(second.string(), k - 2));
        EXPECT_TRUE(whole == part);
    }
    // Grain moves from frame to frame: neighbours differ.
    EXPECT_FALSE(bytes(captureFrameFileName(one.string(), 0)) == bytes(captureFrameFileName(one.string(), 1)));
}

TEST(OfflineFrame, TheFirstFrameAlreadyDrawsTheText)
{
    // Passes leave textures bound; the first frame's text must still be drawn
    // untextured into the text target (node 8).
    std::string error;
    auto context = openOffscreenGl(32, 18, &error);
    ASSERT_TRUE(context) << error;
    auto session = ShowSession::start(32, 18, {}, &error);
    ASSERT_TRUE(session) << error;
    FixedClock clock;
    renderOfflineFrame(session->graph(), clock, 44.0, 60, 0);
    EXPECT_EQ(44 * 60, session->graph().frameCounter) << "frames are numbered from time 0";
    EXPECT_EQ(44u * 44100u, clock.framesPlayed());
    auto* textTarget = dynamic_cast<TargetNode*>(session->graph().node(8));
    ASSERT_NE(nullptr, textTarget);
    ASSERT_NE(nullptr, textTarget->target());
    glBindTexture(GL_TEXTURE_2D, textTarget->target()->colorTexture(0));
    std::vector<float> px(static_cast<size_t>(textTarget->target()->width()) * textTarget->target()->height() * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
    size_t lit = 0;
    for (size_t k = 0; k < px.size(); k += 4)
        if (px[k] > 0.5f)
            ++lit;
    EXPECT_GT(lit, 1000u);
}

}  // namespace
