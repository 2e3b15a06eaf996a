// --project with an edited copy of the exported invitation: the show that
// starts draws what the file says (another text, another colour), and no
// longer what the embedded show would. Reads the text target (node 8) at a
// moment when page 1 rests on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gl/offline/small_show.h"
#include "graph/node_graph.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "platform/gl_entry.h"
#include "project/show_export.h"
#include "project/show_file.h"
#include "project/show_project.h"
#include "render/shader_folder.h"
#include "show/show_session.h"
#include "test_dir.h"

namespace {

constexpr int kWidth = 384, kHeight = 216;
constexpr int kTargetWidth = 384, kTargetHeight = 162;
constexpr int32_t kTextTargetNode = 8;
constexpr double kPageOne = 44.0;

struct TextPixels {
    int lit = 0;       // red or green above 0.3
    int green = 0;     // green above 0.3 with red and blue below 0.05
};

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        context_ = openOffscreenGl(kWidth, kHeight, &error);
        ASSERT_TRUE(context_) << error;
        dir_ = freshTestDir("project_file");
        const std::string path = (dir_ / "export.vxshow").string();
        ASSERT_TRUE(exportShowFile(showProjectBlob(), path, &error, /*overwrite=*/true)) << error;
        std::ifstream in(path);
        exported_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void TearDown() override { chooseShowProject({}); }

    // Plays `text` as --project does and reads the text target (RGBA floats)
    // at `seconds`.
    std::vector<float> textTarget(const std::string& text, double seconds)
    {
        const std::string path = (dir_ / "edited.vxshow").string();
        std::ofstream(path, std::ios::trunc) << text;
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_TRUE(readShowFile(path, blob, &error)) << error;
        chooseShowProject(std::move(blob));

        std::unique_ptr<ShowSession> session = ShowSession::start(kWidth, kHeight, {}, &error);
        EXPECT_TRUE(session) << error;
        if (!session)
            return std::vector<float>(size_t(kTargetWidth) * kTargetHeight * 4);
        NodeGraph& graph = session->graph();
        EXPECT_GE(shrinkShowTargets(graph, kTargetWidth, kTargetHeight), 10);
        FixedClock clock;
        primeOfflineClock(graph, clock, seconds, 60.0);
        renderOfflineFrame(graph, clock, seconds, 60.0, 0);
        std::vector<float> rgba(size_t(kTargetWidth) * kTargetHeight * 4);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(graph.node(kTextTargetNode)->outputInt(0)));
        glReadPixels(0, 0, kTargetWidth, kTargetHeight, GL_RGBA, GL_FLOAT, rgba.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return rgba;
    }
    // The text target's pixels at page 1.
    TextPixels textOf(const std::string& text)
    {
        const std::vector<float> rgba = textTarget(text, kPageOne);
        TextPixels p;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            p.lit += rgba[i] > 0.3f || rgba[i + 1] > 0.3f;
            p.green += rgba[i + 1] > 0.3f && rgba[i] < 0.05f && rgba[i + 2] < 0.05f;
        }
        return p;
    }

    // The exported text with one piece replaced, as a maker's editor would.
    std::string edited(const std::string& from, const std::string& to)
    {
        std::string s = exported_;
        size_t at = s.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos)
            s.replace(at, from.size(), to);
        return s;
    }

    std::unique_ptr<OffscreenGl> context_;
    std::string exported_;
    std::filesystem::path dir_;  // this test's own folder
};

TEST_F(ProjectFile, TheEditedColourIsTheTextsColour)
{
    const TextPixels original = textOf(exported_);
    ASSERT_GT(original.lit, 100);
    EXPECT_EQ(0, original.green) << "the invitation's text is a light grey";

    // GroupNode 17 holds the rows' colour.
    const TextPixels green = textOf(edited(R"({"type": "float", "value": 0.62390983},
       {"type": "float", "value": 0.6195902},
       {"type": "float", "value": 0.50170195})",
                                           R"({"type": "float", "value": 0},
       {"type": "float", "value": 1},
       {"type": "float", "value": 0})"));
    EXPECT_GT(green.green, original.lit / 2);
}

// The exported text with the pages of the given rows (in file order)
// replaced by an empty string.
std::string blankRows(std::string text, std::initializer_list<int> rows)
{
    int row = 0;
    for (size_t at = 0; (at = text.find("\"pages\": [", at)) != std::string::npos; ++row) {
        const size_t end = text.find(']', at) + 1;
        for (int r : rows)
            if (r == row)
                text.replace(at, end - at, "\"text\": \"\"");
        ++at;
    }
    EXPECT_EQ(3, row);
    return text;
}

TEST_F(ProjectFile, TheEditedWordsAreTheWordsDrawn)
{
    const TextPixels original = textOf(exported_);
    ASSERT_GT(original.lit, 100);
    EXPECT_EQ(0, textOf(blankRows(exported_, {0, 1, 2})).lit);
    // Only the first row ("DEAR CODERS, ...") left: fewer lit pixels, but some.
    const TextPixels first = textOf(blankRows(exported_, {1, 2}));
    EXPECT_GT(first.lit, 10);
    EXPECT_LT(first.lit, original.lit);
}

// Other words on page 1 of row 1 leave its page 2, resting at 58 s, where
// it was: each page is drawn from its own place, not as many whole spaces
// after the words before it as come nearest.
TEST_F(ProjectFile, AnEarlierPagesWordsMoveNoOtherPage)
{
    constexpr double kRowOnePageTwo = 58.0;
    const std::vector<float> original = textTarget(exported_, kRowOnePageTwo);
    const std::vector<float> longer =
        textTarget(edited(R"("text": "DEAR CODERS,")", R"("text": "DEAR DEMOSCENERS,")"), kRowOnePageTwo);
    int lit = 0, differing = 0;
    for (size_t i = 0; i < original.size(); i += 4) {
        lit += original[i] > 0.3f;
        differing += original[i] != longer[i] || original[i + 1] != longer[i + 1] || original[i + 2] != longer[i + 2];
    }
    ASSERT_GT(lit, 100) << "page 2 rests in view";
    EXPECT_EQ(0, differing) << "pixels of the text target differ";
}

// --shader-dir serves the offline modes from their first frame: a grading
// program that paints everything green makes the graded scene green.
TEST_F(ProjectFile, TheShaderFolderDrawsFromTheFirstFrame)
{
    const std::string dir = (dir_ / "shaders").string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/program28.frag")
        << "#version 430\nlayout(location = 0) out vec4 colour;\nvoid main() { colour = vec4(0, 1, 0, 1); }\n";
    std::string error;
    ASSERT_TRUE(chooseShaderFolder(dir, &error)) << error;
    std::unique_ptr<ShowSession> session = ShowSession::start(kWidth, kHeight, {}, &error);
    chooseShaderFolder("", &error);
    ASSERT_TRUE(session) << error;
    NodeGraph& graph = session->graph();
    shrinkShowTargets(graph, kTargetWidth, kTargetHeight);
    FixedClock clock;
    primeOfflineClock(graph, clock, kPageOne, 60.0);
    renderOfflineFrame(graph, clock, kPageOne, 60.0, 0);
    constexpr int32_t kGradedNode = 14;
    // Its output 0 is the colour texture of its own target.
    glBindTexture(GL_TEXTURE_2D, GLuint(graph.node(kGradedNode)->outputInt(0)));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_GT(width * height, 0);
    std::vector<float> rgba(size_t(width) * size_t(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    int green = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        green += rgba[i] == 0.0f && rgba[i + 1] == 1.0f && rgba[i + 2] == 0.0f;
    EXPECT_EQ(width * height, green);
}

}  // namespace
