// --benchmark end to end on a small mode with two frames: the table is
// printed, the JSON holds the same figures, and the drawing nodes' GPU times
// add up to the frame's GPU time within a few percent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "offline/modes.h"
#include "unit/app/run_process.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// The number after "key": in `json` (the first one, or the one after `after`).
double jsonNumber(const std::string& json, const std::string& key, const std::string& after = "")
{
    const size_t from = after.empty() ? 0 : json.find(after);
    std::smatch m;
    const std::string rest = json.substr(from == std::string::npos ? 0 : from);
    if (!std::regex_search(rest, m, std::regex("\"" + key + "\": (-?[0-9.e+-]+)")))
        return -1;
    return std::stod(m[1]);
}

TEST(Benchmark, PrintsTheTableAndNodeTimesAddUpToTheFrame)
{
    const fs::path json = fs::path(VX_TEST_DATA_DIR) / "benchmark.json";
    fs::remove(json);
    ProcessResult r = runProcess({VX_BINARY_DIR "/vantorix", "--benchmark", "--mode", "48x27", "--frames", "2",
                                  "--json", json.string()},
                                 {"DISPLAY", "WAYLAND_DISPLAY"}, 300);
    ASSERT_EQ(0, r.status) << r.err;
    for (const char* want : {"Vantorix benchmark: 48x27, 2 frames from 32.0 s to 96.0 s of the 128 s cycle",
                             "time to first frame", "compiling programs", "frame time            min",
                             "GPU frame time        min", "GPU time per drawing node, mean of 2 frames",
                             "   28  PassNode        33 scene", "    6  PyramidNode     17 blur pyramid",
                             "   14  TargetPassNode  28 colour grade", "   13  PassNode        18 bloom composite",
                             "   10  TextNode", "    0  ClearNode", "all drawing nodes", "whole frame (mean)"})
        EXPECT_NE(std::string::npos, r.out.find(want)) << want << "\n" << r.out;

    std::ifstream in(json);
    std::stringstream text;
    text << in.rdbuf();
    const std::string j = text.str();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(48, jsonNumber(j, "width"));
    EXPECT_EQ(2, jsonNumber(j, "frames"));
    const double frame = jsonNumber(j, "mean", "\"gpu_frame_ms\"");
    const double nodes = jsonNumber(j, "nodes_sum_ms");
    ASSERT_GT(frame, 0.0) << j;
    EXPECT_NEAR(1.0, nodes / frame, 0.05) << nodes << " ms of nodes in a frame of " << frame << " ms\n" << j;
    // The scene pass does real work on every measured frame.
    EXPECT_GT(jsonNumber(j, "gpu_ms", "\"program_name\": \"scene\""), 0.0) << j;
    EXPECT_EQ(2, jsonNumber(j, "runs", "\"program_name\": \"scene\""));
}

// What the benchmark cannot do is said before any frame is drawn: one
// line on stderr, nothing on stdout.
TEST(Benchmark, RefusesBeforeItMeasures)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {{"--start", "3"}, 2, "vantorix: --start goes with the show, --capture or --record, not with --benchmark"},
        {{"--fps", "30"}, 2, "vantorix: --fps goes with --capture or --record, not with --benchmark"},
        {{"--json", "/no/such/dir/b.json"}, 1, "BENCHMARK: cannot write /no/such/dir/b.json"},
        {{"--json", VX_TEST_DATA_DIR}, 1, "BENCHMARK: cannot write " VX_TEST_DATA_DIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = {VX_BINARY_DIR "/vantorix", "--benchmark", "--mode", "48x27", "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runProcess(args, {"DISPLAY", "WAYLAND_DISPLAY"}, 300);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_EQ(0u, r.err.rfind(c.said, 0)) << r.err;
        EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
        EXPECT_EQ("", r.out);
    }
}

}  // namespace
