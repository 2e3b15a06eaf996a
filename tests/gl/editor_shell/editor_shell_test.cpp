// The editor's shell on the show's context (SDL's offscreen driver): open,
// it draws the Problems panel over the finished frame, in the panel's place
// and nowhere else, with the problems it is given; closed again, the show's
// frames are byte for byte the ones it draws without the editor (ImGui's
// drawing leaves no OpenGL state behind); its panels' places go to the
// settings file under the configuration folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_shell.h"
#include "editor/graph_panel.h"
#include "editor/node_panel.h"
#include "editor/preview_panel.h"
#include "editor/text_panel.h"
#include "gl/back_buffer.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "show/show_session.h"
#include "test_dir.h"

namespace {

constexpr int kWidth = 480, kHeight = 270;
constexpr uint32_t kClockAt44s = 44u * 44100u;
const RenderScale kScreenScale{true, 1.0};

bool insidePanel(int x, int row)
{
    // Rows of the read-back count from the bottom.
    const int y = kHeight - 1 - row;
    for (const PanelPlace& p : {kProblemsPanelPlace, kNodePanelPlace, kGraphPanelPlace, kTimelinePanelPlace,
                                  kCurvesPanelPlace, kTextPanelPlace, kPreviewPanelPlace}) {
        // A panel placed below this small screen ImGui moves up until its
        // title bar shows (its default DisplayWindowPadding, 19 pixels).
        const float top = std::min(p.y, float(kHeight) - 19.0f);
        if (x >= int(p.x) && x < int(p.x + p.width) && y >= int(top) && y < int(top + p.height))
            return true;
    }
    return false;
}

struct Difference {
    int inside = 0, outside = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = (size_t(row) * kWidth + size_t(x)) * 4;
            if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2])
                ++(insidePanel(x, row) ? d.inside : d.outside);
        }
    return d;
}

TEST(EditorShell, DrawsItsPanelOverTheFrameAndLeavesTheShowsFramesAsTheyWere)
{
    const std::filesystem::path config = freshTestDir("editor-shell");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string error;
    auto offscreen = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(offscreen) << error;
    auto session = ShowSession::start(kWidth, kHeight, {}, &error, kScreenScale);
    ASSERT_TRUE(session) << error;
    FixedClock clock(kClockAt44s);
    NodeGraph& graph = session->graph();
    graph.clock = &clock;
    // One frame of the show (its grain follows the frame number), with the
    // editor's drawing over it when `shell` is given.
    auto frame = [&](EditorShell* shell) {
        graph.frameCounter = 7;
        graph.evaluateFrame();
        if (shell)
            shell->afterFrame();
        glFinish();
        return backBufferPixels(kWidth, kHeight);
    };
    const std::vector<uint8_t> show = frame(nullptr);
    ASSERT_EQ(show, frame(nullptr)) << "the show's frame does not repeat: nothing below can be compared";

    LiveContext context;
    context.session = session.get();
    std::string& problems = context.reloadProblems;
    {
        EditorShell shell(offscreen->window(), context);
        EXPECT_FALSE(shell.wantsFrame());
        EXPECT_EQ(show, frame(&shell)) << "closed, the editor drew";
        ASSERT_TRUE(shell.takeEvent(WindowEvent::Editor));
        ASSERT_TRUE(shell.isOpen());
        // A new window settles over a few frames; the shell asks for them.
        int frames = 0;
        std::vector<uint8_t> open;
        while (shell.wantsFrame() && frames < 100) {
            open = frame(&shell);
            ++frames;
        }
        EXPECT_LT(frames, 100) << "the editor keeps asking for frames";
        const Difference panel = compare(show, open);
        EXPECT_EQ(0, panel.outside) << "the editor drew outside its panel";
        const PanelPlace& p = kProblemsPanelPlace;
        EXPECT_GT(panel.inside, int(p.width * p.height) * 9 / 10) << "the panel is not drawn in its place";

        // A problem shows in it (and the event that brings it asks for frames).
        problems = "SHOW: show.vxshow:3:7: expected a value\nGL: program 33 did not compile";
        EXPECT_FALSE(shell.takeEvent(WindowEvent::Redraw));
        EXPECT_TRUE(shell.wantsFrame());
        std::vector<uint8_t> withProblems;
        while (shell.wantsFrame())
            withProblems = frame(&shell);
        const Difference text = compare(open, withProblems);
        EXPECT_EQ(0, text.outside);
        EXPECT_GT(text.inside, 100) << "the problems' text is not in the panel";

        ASSERT_TRUE(shell.takeEvent(WindowEvent::Editor));
        EXPECT_FALSE(shell.isOpen());
        EXPECT_FALSE(shell.wantsFrame());
        EXPECT_EQ(show, frame(&shell)) << "closed again, the show's frame is not what it draws alone";
        EXPECT_EQ(show, frame(nullptr));
        // Other events are the show's while it is closed.
        EXPECT_FALSE(shell.takeEvent(WindowEvent::Space));
    }
    // The panels' places, written when the editor goes, are the user's.
    std::ifstream settings(config / "vantorix" / "editor.ini");
    ASSERT_TRUE(settings) << "no settings file in " << config;
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("[Window][Problems]")) << text.str();
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
