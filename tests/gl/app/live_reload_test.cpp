// LiveReload with --shader-dir on an offscreen context: the folder's stage
// file replaces the built-in program at start (the picture shows it); a save
// that does not compile keeps the running program and names the file and the
// line; the next good save replaces it and clears the problem. Only the
// programs that use the saved file are compiled again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/live_reload.h"
#include "app/show_session.h"
#include "graph/clock.h"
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
        // Targets of the window's letterbox, not 1920 x 810: the test draws frames.
        session_ = ShowSession::start(64, 36, {}, &error, RenderScale{true, 1.0});
        ASSERT_TRUE(session_) << error;

        dir_ = fs::path(testing::TempDir()) / "live_reload_shaders";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(VX_SOURCE_DIR) / "shaders" / "prelude", dir_ / "prelude");
        scene_ = slurp(fs::path(VX_SOURCE_DIR) / "shaders" / "program33.frag");
        // The scene painted magenta: a picture no built-in program draws.
        magenta_ = scene_;
        const std::string output = "out0 = vec4(c, 1.0);";
        ASSERT_NE(std::string::npos, magenta_.rfind(output));
        magenta_.replace(magenta_.rfind(output), output.size(), "out0 = vec4(1.0, 0.0, 1.0, 1.0);");
        std::ofstream(dir_ / "program33.frag") << magenta_;
    }
    // The show's frame at 44 s as it stands, read back.
    std::vector<uint8_t> draw()
    {
        FixedClock clock(44u * 44100u);
        NodeGraph& graph = session_->graph();
        auto* const previous = graph.clock;
        graph.clock = &clock;
        graph.frameCounter = 0;
        graph.evaluateFrame();
        glFinish();
        std::vector<uint8_t> pixels(64 * 36 * 4);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 36, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        graph.clock = previous;
        return pixels;
    }
    // Red and blue over green in the picture's middle row.
    static bool looksMagenta(const std::vector<uint8_t>& pixels)
    {
        long red = 0, green = 0, blue = 0;
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &pixels[(18 * 64 + size_t(x)) * 4];
            red += p[0];
            green += p[1];
            blue += p[2];
        }
        return red > 2 * green && blue > 2 * green;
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
    std::string magenta_;
};

TEST_F(LiveReloadShaders, AFailingSaveKeepsTheRunningProgramUntilAGoodOne)
{
    const GLuint builtIn = programObject(kScene);
    const GLuint grading = programObject(kGrading);
    ASSERT_NE(0u, builtIn);
    const std::vector<uint8_t> builtInPicture = draw();
    ASSERT_FALSE(looksMagenta(builtInPicture));

    Options options;
    options.watch = true;
    options.shaderDir = dir_.string();
    std::string error;
    live_ = LiveReload::start(options, *session_, &error);
    ASSERT_TRUE(live_) << error;
    const GLuint fromFolder = programObject(kScene);
    EXPECT_NE(0u, fromFolder);
    EXPECT_NE(builtIn, fromFolder);
    // Drawn by the folder's file: a recompiled built-in would draw as before.
    const std::vector<uint8_t> folderPicture = draw();
    EXPECT_TRUE(looksMagenta(folderPicture)) << "the folder's file replaces the built-in program at start";
    EXPECT_EQ(grading, programObject(kGrading)) << "a program without a file in the folder stays";
    EXPECT_EQ("", live_->problem());

    // Line 12 of the file does not compile.
    std::string broken = magenta_;
    size_t line11 = 0;
    for (int i = 0; i < 11; ++i)
        line11 = broken.find('\n', line11) + 1;
    broken.insert(line11, "this is not GLSL;\n");
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << broken;
    live_->poll(*session_, 1.0);
    EXPECT_EQ(fromFolder, programObject(kScene));
    EXPECT_TRUE(draw() == folderPicture) << "the last good program goes on";
    const std::string problem = live_->problem();
    EXPECT_NE(std::string::npos, problem.find("program 33")) << problem;
    EXPECT_NE(std::string::npos, problem.find("program33.frag")) << problem;
    EXPECT_NE(std::string::npos, problem.find("0:12")) << "the log's line number: " << problem;
    EXPECT_EQ(std::string::npos, problem.find('\n')) << problem;

    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << scene_;
    live_->poll(*session_, 2.0);
    EXPECT_NE(0u, programObject(kScene));
    EXPECT_TRUE(draw() == builtInPicture) << "the good save draws the scene again";
    EXPECT_EQ("", live_->problem());
    EXPECT_EQ(grading, programObject(kGrading));
}

}  // namespace
