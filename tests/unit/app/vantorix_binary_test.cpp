// The executable's own answers that need no display: --help, --version, and
// a one-line error with status 2 for bad options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/app/run_process.h"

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

}  // namespace
