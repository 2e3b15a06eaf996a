// LiveReload with --shader-dir on an offscreen context: the folder's stage
// file replaces the built-in program at start; a save that does not compile
// keeps the running program and names the file and the line; the next good
// save replaces it and clears the problem. Only the programs that use the
// saved file are compiled again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/live_reload.h"
#include "app/show_session.h"
#include "platform/gl_context.h"
#include "render/programs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScene = 33;    // program33.frag
constexpr int kGrading = 28;  // program28.frag

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LiveReloadShaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        context_ = openOffscreenGl(64, 36, &error);
        ASSERT_TRUE(context_) << error;
        session_ = ShowSession::start(64, 36, {}, &error);
        ASSERT_TRUE(session_) << error;

        dir_ = fs::path(testing::TempDir()) / "live_reload_shaders";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(VX_SOURCE_DIR) / "shaders" / "prelude", dir_ / "prelude");
        scene_ = slurp(fs::path(VX_SOURCE_DIR) / "shaders" / "program33.frag");
        // The same scene under another name for one of its constants.
        std::ofstream(dir_ / "program33.frag") << scene_ << "\n// edited\n";
    }
    void TearDown() override
    {
        live_.reset();
        session_.reset();
    }
    std::unique_ptr<OffscreenGl> context_;
    std::unique_ptr<ShowSession> session_;
    std::unique_ptr<LiveReload> live_;
    fs::path dir_;
    std::string scene_;
};

TEST_F(LiveReloadShaders, AFailingSaveKeepsTheRunningProgramUntilAGoodOne)
{
    const GLuint builtIn = programObject(kScene);
    const GLuint grading = programObject(kGrading);
    ASSERT_NE(0u, builtIn);

    Options options;
    options.watch = true;
    options.shaderDir = dir_.string();
    std::string error;
    live_ = LiveReload::start(options, *session_, &error);
    ASSERT_TRUE(live_) << error;
    const GLuint fromFolder = programObject(kScene);
    EXPECT_NE(0u, fromFolder);
    EXPECT_NE(builtIn, fromFolder) << "the folder's file replaces the built-in program at start";
    EXPECT_EQ(grading, programObject(kGrading)) << "a program without a file in the folder stays";
    EXPECT_EQ("", live_->problem());

    // Line 12 of the file does not compile.
    std::string broken = scene_;
    size_t line11 = 0;
    for (int i = 0; i < 11; ++i)
        line11 = broken.find('\n', line11) + 1;
    broken.insert(line11, "this is not GLSL;\n");
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << broken;
    live_->poll(*session_, 1.0);
    EXPECT_EQ(fromFolder, programObject(kScene)) << "the last good program goes on";
    const std::string problem = live_->problem();
    EXPECT_NE(std::string::npos, problem.find("program 33")) << problem;
    EXPECT_NE(std::string::npos, problem.find("program33.frag")) << problem;
    EXPECT_NE(std::string::npos, problem.find("0:12")) << "the log's line number: " << problem;
    EXPECT_EQ(std::string::npos, problem.find('\n')) << problem;

    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << scene_;
    live_->poll(*session_, 2.0);
    EXPECT_NE(0u, programObject(kScene));
    EXPECT_NE(fromFolder, programObject(kScene));
    EXPECT_EQ("", live_->problem());
    EXPECT_EQ(grading, programObject(kGrading));
}

}  // namespace
