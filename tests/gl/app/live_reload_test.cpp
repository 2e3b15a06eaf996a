// LiveReload with --shader-dir on an offscreen context: the session draws
// with the folder's stage files from the first frame (the picture shows it;
// a broken one stops the start); a save that does not compile keeps the
// running program and names the file and the line, a prelude piece's too;
// only the programs that use a saved file are compiled again, once for all
// the files of one poll; an editor's swap files change nothing. A saved end
// the show has passed is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/live_reload.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "project/embedded_project.h"
#include "project/show_export.h"
#include "render/programs.h"
#include "render/shader_folder.h"
#include "show/show_session.h"
#include "test_dir.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScene = 33;    // program33.frag: fBox, pn, fpn
constexpr int kGrading = 28;  // program28.frag: pn, fpn, noise1i, noise3f, rgb2hsv

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `text` with `insert` put before its line `line` (1-based).
std::string withLine(std::string text, int line, const std::string& insert)
{
    size_t at = 0;
    for (int i = 1; i < line; ++i)
        at = text.find('\n', at) + 1;
    return text.insert(at, insert + "\n");
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class LiveReloadShaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        context_ = openOffscreenGl(64, 36, &error);
        ASSERT_TRUE(context_) << error;
        dir_ = freshTestDir("live_reload_shaders");
        fs::copy(fs::path(VX_SOURCE_DIR) / "shaders" / "prelude", dir_ / "prelude");
        scene_ = slurp(fs::path(VX_SOURCE_DIR) / "shaders" / "program33.frag");
        std::ofstream(dir_ / "program33.frag") << scene_ << "\n// edited\n";
        std::ofstream(dir_ / "program28.frag") << slurp(fs::path(VX_SOURCE_DIR) / "shaders" / "program28.frag");
        fbox_ = slurp(dir_ / "prelude" / "fbox.glsl");
        // The scene painted magenta: a picture no built-in program draws.
        magenta_ = scene_;
        const std::string output = "out0 = vec4(c, 1.0);";
        ASSERT_NE(std::string::npos, magenta_.rfind(output));
        magenta_.replace(magenta_.rfind(output), output.size(), "out0 = vec4(1.0, 0.0, 1.0, 1.0);");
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
        std::string error;
        chooseShaderFolder("", &error);
    }
    void startSession()
    {
        std::string error;
        ASSERT_TRUE(chooseShaderFolder(dir_.string(), &error)) << error;
        // Targets of the window's letterbox, not 1920 x 810: the tests draw frames.
        session_ = ShowSession::start(64, 36, {}, &error, RenderScale{true, 1.0});
        ASSERT_TRUE(session_) << error;
        Options options;
        options.watch = true;
        options.shaderDir = dir_.string();
        options.projectFile = project_;
        live_ = LiveReload::start(options, *session_, shaderFolder(), &error);
        ASSERT_TRUE(live_) << error;
    }
    std::unique_ptr<OffscreenGl> context_;
    std::unique_ptr<ShowSession> session_;
    std::unique_ptr<LiveReload> live_;
    fs::path dir_;
    std::string scene_, fbox_, project_, magenta_;
};

TEST_F(LiveReloadShaders, TheFoldersFilesServeFromTheFirstFrame)
{
    // A stage that does not compile stops the start: no frame is drawn
    // with the built-in one in its place.
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << withLine(scene_, 12, "this is not GLSL;");
    std::string error;
    ASSERT_TRUE(chooseShaderFolder(dir_.string(), &error)) << error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ShowSession::start(64, 36, {}, &error));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, error.find("--shader-dir " + dir_.string())) << error;
    EXPECT_NE(std::string::npos, log.find("program33.frag:12")) << log;
    releasePrograms();

    // A folder that is not there is refused before anything starts.
    EXPECT_FALSE(chooseShaderFolder((dir_ / "missing").string(), &error));
    EXPECT_EQ((dir_ / "missing").string() + ": no such folder", error);

    // The folder's file, not the built-in, draws the first frame.
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << magenta_;
    ASSERT_TRUE(chooseShaderFolder(dir_.string(), &error)) << error;
    session_ = ShowSession::start(64, 36, {}, &error, RenderScale{true, 1.0});
    ASSERT_TRUE(session_) << error;
    EXPECT_TRUE(looksMagenta(draw())) << "the folder's file serves from the first frame";
}

TEST_F(LiveReloadShaders, AFailingSaveKeepsTheRunningProgramUntilAGoodOne)
{
    startSession();
    const GLuint fromFolder = programObject(kScene);
    const GLuint grading = programObject(kGrading);
    ASSERT_NE(0u, fromFolder);
    EXPECT_EQ("", live_->problem());
    const std::vector<uint8_t> scenePicture = draw();
    ASSERT_FALSE(looksMagenta(scenePicture));

    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << withLine(scene_, 12, "this is not GLSL;");
    testing::internal::CaptureStderr();
    live_->poll(*session_, 1.0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromFolder, programObject(kScene)) << "the last good program goes on";
    EXPECT_TRUE(draw() == scenePicture) << "the last good program draws on";
    const std::string problem = live_->problem();
    EXPECT_NE(std::string::npos, problem.find("program 33")) << problem;
    EXPECT_NE(std::string::npos, problem.find("program33.frag:12")) << "the file and its line: " << problem;
    EXPECT_EQ(1u, count(log, "does not compile")) << "once on stderr: " << log;

    // Drawn by the saved file: a recompiled built-in would draw as before.
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << magenta_;
    live_->poll(*session_, 2.0);
    EXPECT_NE(0u, programObject(kScene));
    EXPECT_TRUE(looksMagenta(draw())) << "the good save draws";
    EXPECT_EQ("", live_->problem());
    EXPECT_EQ(grading, programObject(kGrading)) << "a program the save does not touch stays";
}

TEST_F(LiveReloadShaders, APreludePieceIsNamedAndCompilesOnlyItsPrograms)
{
    startSession();
    const GLuint scene = programObject(kScene);
    const GLuint grading = programObject(kGrading);

    // fbox.glsl: the scene takes it, the grading does not.
    std::ofstream(dir_ / "prelude" / "fbox.glsl", std::ios::trunc) << withLine(fbox_, 2, "this is not GLSL;");
    live_->poll(*session_, 1.0);
    const std::string problem = live_->problem();
    EXPECT_NE(std::string::npos, problem.find("prelude/fbox.glsl:2")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("program 28")) << problem;
    EXPECT_EQ(scene, programObject(kScene));
    EXPECT_EQ(grading, programObject(kGrading));

    // One save as an editor makes it: swap and backup files beside the
    // piece, the stage file too, all in one poll. Each program once.
    std::ofstream(dir_ / "prelude" / ".fbox.glsl.swp") << "x";
    std::ofstream(dir_ / "prelude" / "fbox.glsl~") << fbox_;
    std::ofstream(dir_ / "prelude" / "fbox.glsl", std::ios::trunc) << fbox_;
    std::ofstream(dir_ / "program33.frag", std::ios::trunc) << scene_;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(live_->poll(*session_, 2.0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", live_->problem());
    EXPECT_EQ("WATCH: program 33 compiled from " + dir_.string() + "\n", log);
    EXPECT_EQ(grading, programObject(kGrading));

    // Files no shader reads change nothing.
    std::ofstream(dir_ / "prelude" / ".fbox.glsl.swp", std::ios::trunc) << "y";
    std::ofstream(dir_ / "notes.txt") << "z";
    const GLuint now = programObject(kScene);
    EXPECT_FALSE(live_->poll(*session_, 3.0));
    EXPECT_EQ(now, programObject(kScene));
}

// A folder that goes away keeps the running programs (no silent fall back
// to the built-in ones), and one put back in its place is taken.
TEST_F(LiveReloadShaders, AFolderThatGoesAwayKeepsTheProgramsUntilItIsBack)
{
    startSession();
    const GLuint scene = programObject(kScene);
    const fs::path away = dir_.string() + "-away";
    fs::remove_all(away);
    fs::rename(dir_, away);
    EXPECT_TRUE(live_->poll(*session_, 1.0));
    EXPECT_EQ(scene, programObject(kScene));
    EXPECT_EQ("SHADERS: " + dir_.string() + ": no such folder (the running programs go on until it is back)",
              live_->problem());

    fs::rename(away, dir_);
    EXPECT_TRUE(live_->poll(*session_, 2.0));
    EXPECT_EQ("", live_->problem());
    EXPECT_NE(scene, programObject(kScene)) << "compiled again from the folder that came back";
}

// A save whose end the show has passed (or NaN, which ends any show) would
// end the frame loop: refused like any bad save.
TEST_F(LiveReloadShaders, ASavedEndThatTheShowHasPassedIsRefused)
{
    project_ = (dir_ / "show.vxshow").string();
    std::string error;
    ASSERT_TRUE(exportShowFile(embeddedProjectBlob(), project_, &error)) << error;
    const std::string show = slurp(project_);
    startSession();
    const float end = session_->graph().endTime;
    const struct {
        const char* end;
        const char* problem;
    } bad[] = {
        {"60", "\"endTime\" 60 (30 s) is not after the show's time now, 70.00 s: it would end the show"},
        {"\"0x7fc00000\"", "\"endTime\" is NaN, which would end the show at once"},
    };
    for (const auto& b : bad) {
        std::string text = show;
        text.replace(text.find("\"endTime\": 99999"), 16, std::string("\"endTime\": ") + b.end);
        std::ofstream(project_, std::ios::trunc) << text;
        live_->poll(*session_, 70.0);
        EXPECT_EQ(end, session_->graph().endTime) << b.end;
        EXPECT_NE(std::string::npos, live_->problem().find(b.problem)) << live_->problem();
    }
    std::string later = show;
    later.replace(later.find("\"endTime\": 99999"), 16, "\"endTime\": 200");
    std::ofstream(project_, std::ios::trunc) << later;
    live_->poll(*session_, 70.0);
    EXPECT_EQ(200.0f, session_->graph().endTime);
    EXPECT_EQ("", live_->problem());
}

}  // namespace
