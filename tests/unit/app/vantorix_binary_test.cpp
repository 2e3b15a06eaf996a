// The executable's own answers that need no display: --help, --version, and
// a one-line error with status 2 for bad options.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "unit/app/run_process.h"
#include "test_paths.h"

namespace {

const std::string kVantorix = VX_BINARY_DIR "/vantorix";

TEST(VantorixBinary, HelpAndVersion)
{
    ProcessResult help = runProcess({kVantorix, "--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: vantorix")) << help.out;
    EXPECT_EQ("", help.err);

    ProcessResult version = runProcess({kVantorix, "--version"});
    EXPECT_EQ(0, version.status);
    ASSERT_EQ(1u, splitLines(version.out).size()) << version.out;
    EXPECT_EQ(0u, version.out.rfind("vantorix ", 0)) << version.out;
}

// --export-project - writes the invitation's own file to standard output; a
// show whose keys would need a file beside it says so.
// GTK 3 is a library the program needs only where it is linked; built to
// load it at run time, the program starts where it is missing.
TEST(VantorixBinary, NeedsGtkOnlyWhenLinkedWithIt)
{
    ProcessResult r = runProcess({"objdump", "-p", kVantorix});
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_NE(std::string::npos, r.out.find("NEEDED")) << "no list of needed libraries";
    const bool needsGtk = std::regex_search(r.out, std::regex("NEEDED +libgtk-3\\.so"));
    EXPECT_EQ(!VANTORIX_GTK_AT_RUN_TIME, needsGtk) << r.out;
    if (VANTORIX_GTK_AT_RUN_TIME) {
        EXPECT_FALSE(std::regex_search(r.out, std::regex("NEEDED +lib(gdk-3|gobject-2\\.0|glib-2\\.0)\\.so")))
            << r.out;
    }
}

TEST(VantorixBinary, ExportsTheInvitationToStandardOutput)
{
    ProcessResult r = runProcess({kVantorix, "--export-project", "-"});
    EXPECT_EQ(0, r.status) << r.err;
    std::ifstream source(VX_SOURCE_DIR "/project/invitation.vxshow", std::ios::binary);
    std::stringstream file;
    file << source.rdbuf();
    EXPECT_EQ(file.str(), r.out);
    EXPECT_EQ("", r.err);

    ProcessResult sync = runProcess({kVantorix, "--project", VX_SOURCE_DIR "/tests/sync/clear_show.vxshow",
                                     "--export-project", "-"});
    EXPECT_EQ(1, sync.status);
    EXPECT_EQ("", sync.out);
    EXPECT_EQ("PROJECT: -: the show has sync tracks, whose keys go to a .rocket file beside the show file: give a file "
              "name\n",
              sync.err);
}

// --shader-dir is checked with the other options: a folder that is not
// there stops every mode before it starts, with one line and status 2.
TEST(VantorixBinary, AMissingShaderFolderIsRefusedFirst)
{
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--render-program", "33", "--out", "-"},
          std::vector<std::string>{"--capture", "-", "--mode", "64x36", "--frames", "1"},
          std::vector<std::string>{"--mode", "64x36"}}) {
        std::vector<std::string> args = {kVantorix, "--shader-dir", "/nonexistent/shaders"};
        args.insert(args.end(), mode.begin(), mode.end());
        ProcessResult r = runProcess(args, {"DISPLAY", "WAYLAND_DISPLAY"}, 30);
        EXPECT_EQ(2, r.status) << mode[0];
        EXPECT_EQ("", r.out) << mode[0];
        EXPECT_EQ("SHADERS: /nonexistent/shaders: no such folder\n", r.err) << mode[0];
    }
}

TEST(VantorixBinary, BadOptionsGiveOneLineAndStatus2)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--mode", "big"}, {"--mode"}, {"--fps", "-3"}, {"--capture", "x", "--inspect", "1"},
    };
    for (const auto& extra : cases) {
        std::vector<std::string> args = {kVantorix};
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = runProcess(args);
        SCOPED_TRACE(extra[0]);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("", r.out);
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].rfind("vantorix: ", 0)) << lines[0];
    }
}

// Without a display the show and the mode list refuse at once with one
// VIDEO: line instead of running unseen on SDL's offscreen driver, whether SDL
// falls back to it or is told to use it.
TEST(VantorixBinary, NoDisplayMeansNoShow)
{
    // A session's runtime directory, as a logged-in user has (without one,
    // libwayland complains on its own line while SDL looks for a display).
    char runtimeDir[] = "/tmp/vx-runtime-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(runtimeDir));
    const std::string xdg = std::string("XDG_RUNTIME_DIR=") + runtimeDir;
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", xdg, "SDL_VIDEODRIVER"};
    const std::vector<std::string> offscreen = {"DISPLAY", "WAYLAND_DISPLAY", xdg, "SDL_VIDEODRIVER=offscreen"};
    // Without a runtime directory libwayland has its own complaint, which
    // the player keeps off the screen (--verbose shows it).
    const std::vector<std::string> noRuntimeDir = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
    const struct {
        std::vector<std::string> args;
        const std::vector<std::string>* env;
    } cases[] = {
        {{"--mode", "64x36"}, &noDisplay},
        {{}, &noDisplay},
        {{"--list-modes"}, &noDisplay},
        {{"--mode", "64x36", "--windowed"}, &offscreen},
        {{"--list-modes"}, &offscreen},
        {{"--mode", "64x36"}, &noRuntimeDir},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kVantorix};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE((c.args.empty() ? std::string("(no option)") : c.args[0]) + " " + c.env->back());
        ProcessResult r = runProcess(args, *c.env, 30);
        ASSERT_TRUE(r.status.has_value()) << "still running after 30 s";
        EXPECT_EQ(1, *r.status);
        EXPECT_EQ("", r.out);
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].rfind("VIDEO: no display", 0)) << lines[0];
        // Every mode that needs none (tests/gl/offline/displayless_modes_test.cpp runs each).
        const std::string none = "; --capture, --record, --inspect, --render-program, --benchmark, --measure-clock, "
                                 "--export-project and --pack need none";
        EXPECT_EQ(lines[0].size() - none.size(), lines[0].rfind(none)) << lines[0];
    }
    rmdir(runtimeDir);
}

// A start at or past the show's end (99999 graph units, 49999.5 s) would end
// the show at once: refused before anything opens. Just before it, the show
// goes on to look for a display.
TEST(VantorixBinary, AStartPastTheShowsEndIsRefused)
{
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const struct {
        const char* start;
        int status;
        const char* said;
    } cases[] = {
        {"50000", 2, "SHOW: --start 50000 s lies at or past the show's end, 49999.5 s"},
        {"49999.5", 2, "SHOW: --start 49999.5 s lies at or past the show's end, 49999.5 s"},
        {"49999", 1, "VIDEO: no display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ProcessResult r = runProcess({kVantorix, "--mode", "64x36", "--start", c.start}, noDisplay, 30);
        ASSERT_TRUE(r.status.has_value());
        EXPECT_EQ(c.status, *r.status) << r.err;
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].rfind(c.said, 0)) << lines[0];
    }
}

// --sync is checked before any window: a show without sync tracks has
// nothing to follow; one with them goes on to the display.
TEST(VantorixBinary, SyncNeedsAShowWithSyncTracks)
{
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const std::string synced = VX_SOURCE_DIR "/tests/sync/clear_show.vxshow";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {{"--sync"}, 2, "SYNC: the show has no sync tracks to follow"},
        {{"--project", synced, "--sync", "127.0.0.1:1"}, 1, "VIDEO: no display"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kVantorix, "--mode", "64x36"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runProcess(args, noDisplay, 30);
        ASSERT_TRUE(r.status.has_value());
        EXPECT_EQ(c.status, *r.status) << r.err;
        std::vector<std::string> lines = splitLines(r.err);
        ASSERT_EQ(1u, lines.size()) << r.err;
        EXPECT_EQ(0u, lines[0].rfind(c.said, 0)) << lines[0];
    }
}

// The offline clock measurement needs no display either, and reports every
// figure (here on SDL's disk driver, silent music of its own).
TEST(VantorixBinary, MeasuresTheClockWithoutADisplay)
{
    const std::string json = std::string(VX_TEST_DATA_DIR) + "/measure_clock.json";
    std::remove(json.c_str());
    ProcessResult r = runProcess({kVantorix, "--measure-clock", "0.5", "--json", json},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"},
                                 60);
    ASSERT_TRUE(r.status.has_value());
    EXPECT_EQ(0, *r.status) << r.err;
    for (const char* row : {"audio driver           disk", "buffer frames", "latency estimate", "samples",
                            "jitter median", "jitter p99", "jitter max", "backward steps", "rate", "max distance"})
        EXPECT_NE(std::string::npos, r.out.find(row)) << row << "\n" << r.out;
    std::ifstream in(json);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* key : {"\"driver\": \"disk\"", "\"buffer_frames\"", "\"latency_frames\"",
                            "\"jitter_ms\": {\"median\"", "\"p99\"", "\"max\"", "\"backwards\": 0",
                            "\"max_distance_frames\""})
        EXPECT_NE(std::string::npos, text.str().find(key)) << key << "\n" << text.str();
    // The clock it measured moved, at about the pace of the sound: half a
    // second sampled at about 1 kHz.
    std::smatch samples, rate;
    const std::string report = text.str();
    ASSERT_TRUE(std::regex_search(report, samples, std::regex("\"samples\": ([0-9]+)"))) << report;
    ASSERT_TRUE(std::regex_search(report, rate, std::regex("\"rate\": ([-0-9.e+]+)"))) << report;
    EXPECT_GT(std::stoi(samples[1]), 100) << report;
    EXPECT_NEAR(std::stod(rate[1]), 1.0, 0.25) << report;
}

}  // namespace
