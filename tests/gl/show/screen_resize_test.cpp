// A session whose screen changes size (a page's canvas that grows or
// shrinks): with targets of the screen's letterbox it draws, from the next
// frame on, exactly what a session started at the new size draws, up and
// down; a factor's targets stay as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/back_buffer.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "project/show_file.h"
#include "project/show_project.h"
#include "render/operators.h"
#include "show/show_session.h"
#include "test_paths.h"

namespace {

// The context's back buffer holds the largest screen of the table.
constexpr int kBufferWidth = 192, kBufferHeight = 108;
constexpr uint32_t kClockAt44s = 44u * 44100u;
const RenderScale kScreenScale{true, 1.0};

std::vector<uint8_t> frameAt44s(ShowSession& session, int width, int height)
{
    FixedClock clock(kClockAt44s);
    session.graph().clock = &clock;
    session.graph().frameCounter = 0;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    session.graph().evaluateFrame();
    glFinish();
    session.graph().clock = nullptr;
    return backBufferPixels(width, height);
}

// The width of the scene's target, as the next frame made it.
int32_t sceneTargetWidth(ShowSession& session)
{
    NodeGraph& graph = session.graph();
    for (int32_t i = 0; i < graph.nodeCount(); ++i)
        if (auto* t = dynamic_cast<TargetNode*>(graph.node(i)); t && t->target())
            return t->target()->width();
    return -1;
}

TEST(ScreenResize, ScreenTargetsFollowTheScreenUpAndDown)
{
    std::string error;
    auto context = openOffscreenGl(kBufferWidth, kBufferHeight, &error);
    ASSERT_TRUE(context) << error;

    struct Case {
        int width, height;
    };
    // Up, up past the first size, down below it, and back to where it began.
    const std::vector<Case> cases = {{160, 90}, {192, 108}, {64, 36}, {96, 54}};
    // One session at a time: the programs and the font are the process's.
    std::vector<std::vector<uint8_t>> started;
    for (const Case c : cases) {
        auto fresh = ShowSession::start(c.width, c.height, {}, &error, kScreenScale);
        ASSERT_TRUE(fresh) << error;
        started.push_back(frameAt44s(*fresh, c.width, c.height));
    }

    auto session = ShowSession::start(96, 54, {}, &error, kScreenScale);
    ASSERT_TRUE(session) << error;
    frameAt44s(*session, 96, 54);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case c = cases[k];
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_TRUE(session->resizeScreen(c.width, c.height, &error)) << error;
        const RenderSize want = renderSizeFor(kScreenScale, c.width, c.width * 810 / 1920);
        EXPECT_EQ(want, session->renderSize());
        const std::vector<uint8_t> resized = frameAt44s(*session, c.width, c.height);
        EXPECT_EQ(want.width, sceneTargetWidth(*session));
        EXPECT_TRUE(resized == started[k]) << "the resized session draws another picture than one started at the size";
    }
}

TEST(ScreenResize, AFactorsTargetsStayAndTheNodesWithThem)
{
    std::string error;
    auto context = openOffscreenGl(kBufferWidth, kBufferHeight, &error);
    ASSERT_TRUE(context) << error;
    auto session = ShowSession::start(96, 54, {}, &error, RenderScale{false, 0.25});
    ASSERT_TRUE(session) << error;
    const Node* before = session->graph().node(1);
    ASSERT_TRUE(session->resizeScreen(192, 108, &error)) << error;
    EXPECT_EQ((RenderSize{480, 203}), session->renderSize());
    EXPECT_EQ(before, session->graph().node(1));
    frameAt44s(*session, 192, 108);
    EXPECT_EQ(480, sceneTargetWidth(*session));
}

// Last: it makes the process play the sync fixture, whose picture is the
// colour of three tracks.
TEST(ScreenResize, TheSyncTimelineStaysWithTheKeysAnEditorGave)
{
    std::string error;
    auto context = openOffscreenGl(kBufferWidth, kBufferHeight, &error);
    ASSERT_TRUE(context) << error;
    std::vector<uint8_t> blob;
    ASSERT_TRUE(readShowFile(std::string(VX_SOURCE_DIR) + "/tests/sync/clear_show.vxshow", blob, &error)) << error;
    chooseShowProject(std::move(blob));
    auto session = ShowSession::start(96, 54, {}, &error, kScreenScale);
    ASSERT_TRUE(session) << error;
    const std::shared_ptr<SyncTimeline> timeline = session->syncTimeline();
    ASSERT_TRUE(timeline);
    // As an editor's SET_KEY would: green all the way.
    const int32_t green = timeline->find("clear:green");
    ASSERT_GE(green, 0);
    timeline->tracks[size_t(green)].setKey({0, 1.0f, SyncInterpolation::Step});

    ASSERT_TRUE(session->resizeScreen(160, 90, &error)) << error;
    EXPECT_EQ(timeline, session->syncTimeline());
    const std::vector<uint8_t> pixels = frameAt44s(*session, 160, 90);
    // The middle of the picture: red and green from the keys, blue 1 from
    // row 64 (8 s) on.
    const size_t middle = (size_t(45) * 160 + 80) * 4;
    EXPECT_EQ(255, pixels[middle + 0]);
    EXPECT_EQ(255, pixels[middle + 1]) << "the edited green key was lost with the resize";
    EXPECT_EQ(255, pixels[middle + 2]);
}

}  // namespace
