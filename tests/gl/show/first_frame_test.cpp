// The first frame drawn behind the progress bar: when the session returns,
// every render target and mip chain of the show exists, the back buffer
// holds exactly the frame the frame loop would have drawn first at that time,
// and it was finished before the bar's last step (unit 41, once, at the
// end).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gl/back_buffer.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "render/operators.h"
#include "show/first_frame.h"
#include "show/progress_units.h"
#include "show/show_session.h"


namespace {

constexpr int kWidth = 96, kHeight = 54;
constexpr uint32_t kClockAt44s = 44u * 44100u;
// Targets of the window's letterbox, not 1920 x 810: milliseconds a frame.
const RenderScale kScreenScale{true, 1.0};

std::vector<uint8_t> readBackBuffer()
{
    return backBufferPixels(kWidth, kHeight);
}

TEST(FirstFrame, IsFinishedWithEveryTargetBeforeTheBarsLastStep)
{
    std::string error;
    auto context = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;

    // What the frame loop's first frame at 44 s draws, from a session
    // without a first frame.
    std::vector<uint8_t> want;
    {
        auto plain = ShowSession::start(kWidth, kHeight, {}, &error, kScreenScale);
        ASSERT_TRUE(plain) << error;
        FixedClock clock(kClockAt44s);
        plain->graph().clock = &clock;
        plain->graph().frameCounter = 0;
        plain->graph().evaluateFrame();
        glFinish();
        want = readBackBuffer();
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    std::vector<int> units;
    std::vector<uint8_t> atLastStep;
    auto session = ShowSession::start(
        kWidth, kHeight,
        [&](int unit) {
            units.push_back(unit);
            if (unit == kProgressUnits - 1)
                atLastStep = readBackBuffer();
        },
        &error, kScreenScale, false, FirstFrame{kClockAt44s, {}});
    ASSERT_TRUE(session) << error;
    ASSERT_FALSE(units.empty());
    for (size_t k = 1; k < units.size(); ++k)
        EXPECT_LE(units[k - 1], units[k]) << "step " << k;
    EXPECT_EQ(kProgressUnits - 1, units.back());
    EXPECT_EQ(1, std::count(units.begin(), units.end(), kProgressUnits - 1));
    EXPECT_TRUE(atLastStep == want) << "the frame was not finished at the bar's last step";
    EXPECT_TRUE(readBackBuffer() == want) << "the back buffer does not hold the first frame at 44 s";
    EXPECT_EQ(0, session->graph().frameCounter);
    EXPECT_EQ(kClockAt44s, session->graph().clock->framesPlayed());

    NodeGraph& graph = session->graph();
    int targets = 0;
    for (int32_t i = 0; i < graph.nodeCount(); ++i) {
        SCOPED_TRACE(i);
        Node* n = graph.node(i);
        if (auto* t = dynamic_cast<TargetNode*>(n)) {
            EXPECT_NE(nullptr, t->target());
            ++targets;
        } else if (auto* p = dynamic_cast<TargetPassNode*>(n)) {
            EXPECT_NE(nullptr, p->target());
            ++targets;
        } else if (auto* y = dynamic_cast<PyramidNode*>(n)) {
            ASSERT_NE(nullptr, y->firstTarget());
            ASSERT_NE(nullptr, y->secondTarget());
            // The whole chain, down to 1 x 1.
            for (const RenderTarget* t : {y->firstTarget(), y->secondTarget()}) {
                glBindTexture(GL_TEXTURE_2D, t->colorTexture(0));
                GLint lastW = t->width(), lastH = t->height();
                for (int level = 1; level < 16; ++level) {
                    GLint w = 0, h = 0;
                    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
                    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
                    if (w == 0)
                        break;
                    EXPECT_EQ(std::max(t->width() >> level, 1), w) << "level " << level;
                    EXPECT_EQ(std::max(t->height() >> level, 1), h) << "level " << level;
                    lastW = w;
                    lastH = h;
                }
                EXPECT_EQ(1, lastW);
                EXPECT_EQ(1, lastH);
            }
            targets += 2;
        }
    }
    // The invitation: two targets, one colour grade pass, two pyramids.
    EXPECT_EQ(7, targets);
}

TEST(FirstFrame, OnlyTheScreensClearAndItsLastPassDrawIntoTheScreen)
{
    std::string error;
    auto context = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    auto session = ShowSession::start(kWidth, kHeight, {}, &error, kScreenScale);
    ASSERT_TRUE(session) << error;
    NodeGraph& graph = session->graph();
    FixedClock clock(kClockAt44s);
    graph.clock = &clock;
    graph.evaluateFrame();  // every framebuffer input now holds its value
    std::vector<int32_t> screen;
    for (int32_t i = 0; i < graph.nodeCount(); ++i)
        if (graph.node(i) && drawsIntoScreen(*graph.node(i)))
            screen.push_back(i);
    EXPECT_EQ((std::vector<int32_t>{0, 13}), screen);
}

}  // namespace

