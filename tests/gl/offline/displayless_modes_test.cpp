// What the no-display line promises: every mode it names runs, and ends
// well, with no display to reach.
#include <cstdlib>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "test_dir.h"
#include "test_paths.h"
#include "unit/app/run_process.h"

namespace {

// --pack copies the player under test, never a release player that happens
// to be built beside it (tests/release/ checks that one).
const bool kPacksItself = setenv("VANTORIX_RELEASE_PLAYER", "none", 1) == 0;

const std::string kVantorix = VX_BINARY_DIR "/vantorix";

TEST(DisplaylessModes, EveryModeTheNoDisplayLineNamesRunsWithoutOne)
{
    const std::string dir = freshTestDir("displayless").string();
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const ProcessResult show = runProcess({kVantorix, "--mode", "64x36"}, noDisplay, 30);
    std::smatch none;
    const std::regex line("driver\\); (.*) need none\n$");
    ASSERT_TRUE(std::regex_search(show.err, none, line)) << show.err;
    const std::string named = none[1].str();

    // A small run of each mode there is, in a folder of its own.
    const std::string showFile = VX_SOURCE_DIR "/project/invitation.vxshow";
    const std::map<std::string, std::vector<std::string>> runs = {
        {"--capture", {"--capture", dir + "/frames", "--mode", "32x18", "--frames", "1", "--scale", "0.25"}},
        {"--record", {"--record", dir + "/show.mkv", "--mode", "32x18", "--frames", "1", "--scale", "0.25"}},
        {"--inspect", {"--inspect", "44"}},
        {"--render-program", {"--render-program", "20", "--size", "16x16", "--out", dir + "/program.png"}},
        {"--benchmark", {"--benchmark", "--frames", "1", "--scale", "0.25", "--json", dir + "/bench.json"}},
        {"--measure-clock", {"--measure-clock", "0.2", "--silent"}},
        {"--export-project", {"--export-project", dir + "/show.vxshow"}},
        {"--pack", {"--pack", dir + "/packed", "--project", showFile}},
    };
    size_t ran = 0;
    const std::regex optionName("--[a-z-]+");
    for (std::sregex_iterator it(named.begin(), named.end(), optionName), end; it != end; ++it) {
        const std::string option = it->str();
        SCOPED_TRACE(option);
        const auto run = runs.find(option);
        ASSERT_NE(runs.end(), run) << "the line names a mode this test does not know: " << named;
        std::vector<std::string> args = {kVantorix};
        args.insert(args.end(), run->second.begin(), run->second.end());
        const ProcessResult r = runProcess(args, noDisplay, 120);
        EXPECT_EQ(0, r.status.value_or(-1)) << r.err;
        EXPECT_EQ(std::string::npos, r.err.find("VIDEO:")) << r.err;
        ++ran;
    }
    EXPECT_EQ(runs.size(), ran) << "a mode that runs without a display goes unnamed: " << named;
}

}  // namespace
