// scripts/render-parallel.sh: what it joins is what one run of the player
// writes (PNGs and audio.wav to the byte; a video with every frame, each
// nearest the single run's own, and the same sound), on local jobs, on this
// machine named as ':', beside another host reached through an ssh
// stand-in that runs the jobs here in a home of its own, and over ten or
// more segments. Every job finds what the one run finds in its working
// directory (music, a --shader-dir). A segment that fails is tried once more
// and then named, and nothing is written; a show that does not load is said
// once before any job; what an earlier run left is not replaced unasked, nor
// by a join that fails. On a terminal a line tells how far the jobs are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gl/offline/shell_output.h"
#include "unit/audio/ogg_fixtures.h"
#include "test_paths.h"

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

void writeScript(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << "#!/bin/bash\n" << text;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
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

// Another machine for --sshlogin: an ssh that runs the command here, in a
// home of its own (parallel's folders, the files it sends and brings back),
// with the login shell that sshd names in SHELL: parallel runs a remote job
// with $SHELL, and without one it runs nothing and still reports success.
// Returns the login to give, "1/DIR/fake-ssh far".
std::string sshStandIn(const fs::path& dir)
{
    fs::create_directories(dir / "far-home");
    writeScript(dir / "fake-ssh",
                "while [ $# -gt 0 ]; do case \"$1\" in -o|-p|-l|-i) shift 2 ;; -*) shift ;; *) break ;; esac; done\n"
                "shift  # the host\n"
                "[ \"${1:-}\" = -- ] && shift\n"
                "echo \"$*\" >>\"" + (dir / "fake-ssh.log").string() + "\"\n"
                "cd \"" + (dir / "far-home").string() + "\" && HOME=\"$PWD\" SHELL=/bin/bash exec bash -c \"$*\"\n");
    return "1/" + (dir / "fake-ssh").string() + " far";
}

// A player (DIR/NAME) that does what `when` says for the job whose output
// is named `output`, and is the real one otherwise.
std::string standInPlayer(const fs::path& dir, const std::string& name, const std::string& output,
                          const std::string& when)
{
    const fs::path path = dir / name;
    // The output follows --capture or --record: "$2", named with or without a folder.
    writeScript(path, "case \"/$2\" in */" + output + ") " + when + " ;; esac\nexec \"" + kPlayer + "\" \"$@\"\n");
    return path.string();
}

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A file's bytes, or a folder's names and bytes.
std::string snapshot(const fs::path& path)
{
    if (!fs::is_directory(path))
        return bytes(path);
    std::string all;
    for (const std::string& name : namesIn(path))
        all += name + ":" + bytes(path / name) + "\n";
    return all;
}

// The folders hold the same names, each with the same bytes.
void expectSameFiles(const fs::path& one, const fs::path& split)
{
    ASSERT_TRUE(fs::is_directory(split));
    EXPECT_EQ(namesIn(one), namesIn(split));
    for (const std::string& name : namesIn(one)) {
        SCOPED_TRACE(name);
        const std::string single = bytes(one / name);
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == bytes(split / name));
    }
}

TEST(RenderParallel, JoinedCaptureIsTheSingleCaptureByteForByte)
{
    const fs::path dir = freshDir("capture");
    const std::string far = sshStandIn(dir);
    // A show of its own, named relative to here, that every host must get.
    runBash(dir, kPlayer + " --export-project invitation.vxshow");
    std::string show = bytes(dir / "invitation.vxshow");
    ASSERT_NE(std::string::npos, show.find("DEAR CODERS,"));
    show.replace(show.find("DEAR CODERS,"), 12, "DEAR MAKERS,");
    std::ofstream(dir / "edited.vxshow") << show;
    // 24 fps: 1837.5 sound frames a picture, so the joins fall between samples.
    const std::string five = "--mode 64x36 --fps 24 --start 40 --frames 5 --scale 0.25";
    const std::string eleven = "--mode 32x18 --fps 24 --start 40 --frames 11 --scale 0.25";
    const struct Case {
        const char* name;
        std::string split;  // the script's own options
        std::string frames;
        const char* said;
    } cases[] = {
        {"local-jobs", "-j 2", five, "5 frames in 2 segments on this machine"},
        {"eleven-segments", "-j 11", eleven, "11 frames in 11 segments"},
        {"this-machine", "-j 2 --sshlogin :", five, "5 frames in 2 segments on :"},
        {"beside-another", "-j 2 --sshlogin 1/: --sshlogin '" + far + "'", five + " --project edited.vxshow",
         "5 frames in 2 segments on 1/:,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = runBash(dir, kScript + " " + c.split + " -- --capture " + c.name + "-split " + c.frames);
        ASSERT_NE(std::string::npos, out.find("status 0")) << out;
        EXPECT_NE(std::string::npos, out.find(c.said)) << out;
        EXPECT_EQ(std::string::npos, out.find(" segments, ")) << "a progress line into a pipe: " << out;
        out = runBash(dir, kPlayer + " --capture " + c.name + "-one " + c.frames);
        ASSERT_NE(std::string::npos, out.find("status 0")) << out;
        EXPECT_TRUE(namesIn(dir / (std::string(c.name) + "-one")).count("audio.wav"));
        expectSameFiles(dir / (std::string(c.name) + "-one"), dir / (std::string(c.name) + "-split"));
    }
    // The other host ran jobs (parallel brought a segment back from it), in
    // folders of its own, and left none behind.
    EXPECT_TRUE(std::regex_search(bytes(dir / "fake-ssh.log"), std::regex("rsync --server --sender .*seg-[01]")))
        << bytes(dir / "fake-ssh.log");
    EXPECT_FALSE(fs::exists(dir / "far-home" / ".parallel" / "tmp"));
}

// A shader folder whose scene (program 33) is magenta.
void magentaShaders(const fs::path& dir)
{
    const fs::path shaders = fs::path(VX_SOURCE_DIR) / "shaders";
    fs::create_directories(dir / "prelude");
    for (const auto& piece : fs::directory_iterator(shaders / "prelude"))
        fs::copy_file(piece.path(), dir / "prelude" / piece.path().filename());
    std::string scene = bytes(shaders / "program33.frag");
    const std::string out = "out0 = vec4(c, 1.0);";
    ASSERT_NE(std::string::npos, scene.find(out));
    scene.replace(scene.find(out), out.size(), "out0 = vec4(1.0, 0.0, 1.0, 1.0);");
    std::ofstream(dir / "program33.frag") << scene;
}

// What the one run finds from its working directory every job finds: the
// music pair there (the first place the player looks) and a --shader-dir
// named relative to it, in jobs here and on another host (sent copies).
TEST(RenderParallel, EveryJobFindsWhatTheOneRunFindsInItsFolder)
{
    const fs::path dir = freshDir("here");
    const std::string far = sshStandIn(dir);
    // Music of its own, unlike the pair beside the player.
    ASSERT_TRUE(fixtures::makeOgg(dir / "intro.ogg", 22050, 2, 44100, "sine 660"));
    ASSERT_TRUE(fixtures::makeOgg(dir / "loop.ogg", 44100, 2, 44100, "square 110"));
    magentaShaders(dir / "my-shaders");
    const std::string frames = "--mode 32x18 --fps 24 --start 40 --frames 4 --scale 0.25";
    std::string out = runBash(dir, kPlayer + " --capture one --shader-dir my-shaders " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    // The folder's music and shaders made it: elsewhere the player draws and
    // sounds otherwise.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    out = runBash(elsewhere, kPlayer + " --capture plain " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_FALSE(bytes(dir / "one" / "audio.wav") == bytes(elsewhere / "plain" / "audio.wav"));
    EXPECT_FALSE(bytes(dir / "one" / "frame-000000.png") == bytes(elsewhere / "plain" / "frame-000000.png"));

    const struct {
        const char* name;
        std::string split;
    } cases[] = {
        {"local-jobs", "-j 2"},
        {"beside-another", "-j 2 --sshlogin 1/: --sshlogin '" + far + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out = runBash(dir, kScript + " " + c.split + " -- --capture " + c.name + " --shader-dir my-shaders " + frames);
        ASSERT_NE(std::string::npos, out.find("status 0")) << out;
        expectSameFiles(dir / "one", dir / c.name);
    }
    EXPECT_TRUE(std::regex_search(bytes(dir / "fake-ssh.log"), std::regex("rsync --server --sender .*seg-[01]")))
        << bytes(dir / "fake-ssh.log");
    EXPECT_FALSE(fs::exists(dir / "far-home" / ".parallel" / "tmp"));
}

// On a terminal a line tells how far the jobs have come, redrawn in place,
// and ends before the last word; into a pipe there is none (the runs above).
TEST(RenderParallel, ATerminalIsToldHowFarTheJobsAre)
{
    const fs::path dir = freshDir("progress");
    const std::string out = runBash(dir, "script -qefc '" + kScript +
                                             " -j 2 -- --capture split --mode 32x18 --fps 24 --start 40 --frames 4"
                                             " --scale 0.25' /dev/null");
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\rrender-parallel: 2 of 2 segments, 4 of 4 frames, 0:00 left"
                                                  "\x1b\\[K\r?\nrender-parallel: 4 frames and audio.wav "
                                                  "written to split")))
        << out;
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
    // This machine and another: a segment and the sound come back from there.
    std::string out = runBash(dir, kScript + " -j 2 --sshlogin 1/: --sshlogin '" + sshStandIn(dir) +
                                       "' -- --record split.mp4 " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    out = runBash(dir, kPlayer + " --record one.mp4 " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;

    // The streams in the single run's order: the picture first.
    const auto streams = [](const fs::path& file) {
        return shellOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 \"" + file.string() + "\"");
    };
    EXPECT_EQ("video\naudio\n", streams(dir / "one.mp4"));
    EXPECT_EQ(streams(dir / "one.mp4"), streams(dir / "split.mp4"));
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
        for (int other : {k - 1, k + 1}) {
            if (other >= 0 && other < kFrames) {
                EXPECT_LT(own, meanDifference(joined, picture * k, single, picture * other, picture)) << other;
            }
        }
    }
    // The sound is encoded once from the whole range, as the single run does:
    // the same samples, so nothing is lost or shifted at the join.
    const std::string sound = decoded(dir / "split.mp4", "a", "s16le");
    ASSERT_GT(sound.size(), 20000u);  // 0.29 s of stereo
    EXPECT_TRUE(sound == decoded(dir / "one.mp4", "a", "s16le"));
}

// A job that fails once is tried again, over what its first try left.
TEST(RenderParallel, ARetriedSegmentReplacesItsFirstTry)
{
    const fs::path dir = freshDir("retry");
    const fs::path mark = dir / "failed-once";
    // Segment 0 draws its frames, then fails the first time.
    const std::string player = standInPlayer(
        dir, "fails-once", "seg-0", "[ -e '" + mark.string() + "' ] || { \"" + kPlayer + "\" \"$@\"; touch '" + mark.string() +
                          "'; exit 1; }");
    const std::string frames = "--mode 32x18 --fps 24 --start 40 --frames 4 --scale 0.25";
    std::string out = runBash(dir, "VANTORIX=" + player + " " + kScript + " -j 2 -- --capture split " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    EXPECT_TRUE(fs::exists(mark));
    out = runBash(dir, kPlayer + " --capture one " + frames);
    ASSERT_NE(std::string::npos, out.find("status 0")) << out;
    expectSameFiles(dir / "one", dir / "split");
}

// A run that cannot be made whole says which segment and why, in one line,
// and writes nothing; what an earlier run left stays as it was. What is
// refused before the jobs (a show that does not load, an earlier run's
// output, the usage) plans none.
TEST(RenderParallel, AFailedRunIsNamedAndNothingIsWritten)
{
    const fs::path dir = freshDir("fails");
    const std::string twelve = " --mode 32x18 --fps 24 --start 40 --frames 12 --scale 0.25";
    const std::string four = " --mode 32x18 --fps 24 --start 40 --frames 4 --scale 0.25";
    fs::create_directories(dir / "sound-only");
    std::ofstream(dir / "sound-only" / "audio.wav") << "earlier";
    fs::create_directories(dir / "half-frame");
    std::ofstream(dir / "half-frame" / "frame-000003.png.partial") << "earlier";
    fs::create_directories(dir / "earlier-capture");
    std::ofstream(dir / "earlier-capture" / "frame-000000.png") << "earlier";
    std::ofstream(dir / "earlier-capture" / "audio.wav") << "earlier";
    std::ofstream(dir / "earlier.mkv") << "earlier";
    // A show whose node 27 is of a kind there is none of.
    runBash(dir, kPlayer + " --export-project invitation.vxshow");
    std::string show = bytes(dir / "invitation.vxshow");
    ASSERT_NE(std::string::npos, show.find("\"MultiplyNode\""));
    show.replace(show.find("\"MultiplyNode\""), 14, "\"MulNode\"");
    std::ofstream(dir / "broken.vxshow") << show;
    // A host that cannot be reached, and a sox that cannot join.
    writeScript(dir / "ssh-refused", "echo 'ssh: connect to host far port 22: Connection refused' >&2; exit 255\n");
    fs::create_directories(dir / "no-sox");
    writeScript(dir / "no-sox" / "sox", "echo 'stand-in: sox fails here' >&2; exit 1\n");
    struct Case {
        std::string command;
        std::string said;  // a regular expression for the script's last line
        const char* target;
        int status;
        bool planned;  // the jobs were announced
    } cases[] = {
        // Every segment fails; whichever failed first is named.
        {"VANTORIX=/bin/false " + kScript + " -j 2 -- --capture out --mode 64x36 --frames 4",
         "segment [01] \\(frames [0-9] to [0-9] from [0-9.]+ s\\) failed twice; the other jobs were stopped; "
         "nothing written",
         "out", 1, true},
        {"VANTORIX=/bin/false " + kScript + " -j 2 -- --record out.mp4 --mode 64x36 --frames 4",
         ".* failed twice; the other jobs were stopped; nothing written", "out.mp4", 1, true},
        // One among eleven good ones; segment 10's log is not segment 1's.
        {"VANTORIX=" + standInPlayer(dir, "cannot-draw", "seg-1", "echo 'stand-in: segment 1 cannot be drawn here' >&2; exit 3") +
             " " + kScript + " -j 12 -- --capture out" + twelve,
         "segment 1 \\(frames 1 to 1 from 40.04166666666666[0-9]* s\\) failed twice: stand-in: segment 1 cannot be "
         "drawn here; the other jobs were stopped; nothing written",
         "out", 1, true},
        // A host without music: its segment has no sound where the others do.
        {"VANTORIX=" + standInPlayer(dir, "no-music", "seg-1", "\"" + kPlayer + "\" \"$@\" && rm \"$2/audio.wav\"; exit") + " " +
             kScript + " -j 2 -- --capture out --mode 32x18 --fps 24 --start 40 --frames 2 --scale 0.25",
         "segment 1 came back without audio.wav \\(no music where it ran\\) and the others with it; nothing written",
         "out", 1, true},
        // The host's failure in ssh's words, not parallel's lines.
        {kScript + " -j 2 --sshlogin '1/" + (dir / "ssh-refused").string() + " far' -- --capture out" + four,
         "segment [01] \\(.*\\) failed twice on .*ssh-refused far: ssh: connect to host far port 22: Connection "
         "refused; the other jobs were stopped; nothing written",
         "out", 1, true},
        // The join's sox fails: the earlier capture it was to replace stays.
        {"PATH=\"" + (dir / "no-sox").string() + ":$PATH\" " + kScript +
             " -j 2 -- --capture earlier-capture --overwrite" + four,
         "sox could not join the segments' sound: stand-in: sox fails here; nothing written", "earlier-capture", 1,
         true},
        // A show that does not load: in the player's words, once, before any job.
        {kScript + " -j 2 -- --capture out --project broken.vxshow" + twelve,
         "PROJECT: broken.vxshow: node 27: unknown kind \"MulNode\" .*; nothing drawn", "out", 2, false},
        {kScript + " -j 2 -- --capture sound-only" + twelve,
         "sound-only already holds audio.wav of an earlier capture; add --overwrite to replace them", "sound-only", 1,
         false},
        {kScript + " -j 2 -- --capture half-frame" + twelve,
         "half-frame already holds 1 frame of an earlier capture; add --overwrite to replace them", "half-frame", 1,
         false},
        {kScript + " -j 2 -- --record earlier.mkv" + twelve, "earlier.mkv already exists; add --overwrite to replace it",
         "earlier.mkv", 1, false},
        // Usage errors: one line, status 2.
        {kScript + " -j 2 -- --record out.mov --mode 64x36 --frames 4", "--record FILE must end in .mp4, .mkv or .webm",
         "out.mov", 2, false},
        {kScript + " -j 2 -- --capture - --mode 64x36 --frames 4", "--capture - streams to one reader; give a folder",
         "-", 2, false},
        {kScript + " -j 0 -- --capture out --mode 64x36 --frames 4", "-j needs a whole number above 0, got '0'", "out", 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const bool earlier = fs::exists(dir / c.target);
        const std::string before = earlier ? snapshot(dir / c.target) : "";
        const std::string out = runBash(dir, c.command);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("([^\n]*)\nstatus ([0-9]+)\n$"))) << out;
        EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("render-parallel: " + c.said))) << m[1];
        EXPECT_EQ(std::to_string(c.status), m[2].str()) << out;
        EXPECT_EQ(c.planned, out.find(" segments on ") != std::string::npos) << out;
        EXPECT_FALSE(std::regex_search(out, std::regex("(^|\n)parallel: "))) << "parallel's own lines: " << out;
        if (earlier) {
            EXPECT_TRUE(before == snapshot(dir / c.target)) << "what was there changed";
        } else {
            EXPECT_FALSE(fs::exists(dir / c.target));
        }
    }
    // Nothing is left half joined beside the targets.
    for (const std::string& name : namesIn(dir))
        EXPECT_EQ(std::string::npos, name.find(".render-parallel")) << name;
}

}  // namespace
