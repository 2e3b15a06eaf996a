// The first frame drawn behind the progress bar: when the session returns,
// every render target and mip chain of the show exists, the back buffer
// holds exactly the frame the frame loop would have drawn first at that time,
// and it was finished before the bar's last step (unit 41, once, at the
// end). A step of the bar over a half-drawn picture presents the bar on
// black and puts the picture back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/first_frame.h"
#include "app/progress_bar.h"
#include "app/show_session.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "render/operators.h"

namespace {

constexpr int kWidth = 96, kHeight = 54;
constexpr uint32_t kClockAt44s = 44u * 44100u;
// Targets of the window's letterbox, not 1920 x 810: milliseconds a frame.
const RenderScale kScreenScale{true, 1.0};

std::vector<uint8_t> readBackBuffer()
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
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

// A picture with a different colour in every pixel, drawn into the back buffer.
std::vector<uint8_t> drawTestPicture()
{
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 4 == 3 ? 255 : uint8_t(i * 37 % 251);
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    return readBackBuffer();
}

// A step comes between any two nodes of the first frame, so it meets the
// state they leave (a target bound, the text's colour, a texture enabled, a
// blend, a scissor box, a moved matrix): it presents the bar on black as on
// a clean state, puts the picture back byte for byte, and leaves that state
// as it found it.
TEST(FirstFrame, AStepOverThePicturePresentsTheBarAndPutsThePictureBack)
{
    std::string error;
    auto context = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<uint8_t> dark(size_t(4) * 4 * 4, 40);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, dark.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    struct Case {
        const char* state;
        std::function<void()> set;
        std::function<void()> check;  // the state is still there afterwards
        std::function<void()> reset;
    };
    auto intOf = [](GLenum name) {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    };
    const Case cases[] = {
        {"clean", [] {}, [] {}, [] {}},
        {"a target bound", [&] { gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); },
         [&] {
             EXPECT_EQ(GLint(framebuffer), intOf(GL_DRAW_FRAMEBUFFER_BINDING));
             EXPECT_EQ(GLint(framebuffer), intOf(GL_READ_FRAMEBUFFER_BINDING));
         },
         [] { gl.glBindFramebuffer(GL_FRAMEBUFFER, 0); }},
        {"the text's colour", [] { glColor4f(1.0f, 0.5f, 0.0f, 1.0f); },
         [] {
             GLfloat c[4] = {};
             glGetFloatv(GL_CURRENT_COLOR, c);
             EXPECT_EQ(0.5f, c[1]);
         },
         [] { glColor4f(1, 1, 1, 1); }},
        {"a texture enabled on another unit",
         [&] {
             gl.glActiveTexture(GL_TEXTURE2);
             glBindTexture(GL_TEXTURE_2D, texture);
             glEnable(GL_TEXTURE_2D);
         },
         [&] {
             EXPECT_EQ(GL_TEXTURE2, intOf(GL_ACTIVE_TEXTURE));
             EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
         },
         [] {
             glDisable(GL_TEXTURE_2D);
             glBindTexture(GL_TEXTURE_2D, 0);
             gl.glActiveTexture(GL_TEXTURE0);
         }},
        {"an additive blend",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ONE);
         },
         [] { EXPECT_TRUE(glIsEnabled(GL_BLEND)); }, [] { glDisable(GL_BLEND); }},
        {"a scissor box",
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(0, 0, 2, 2);
         },
         [] { EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)); }, [] { glDisable(GL_SCISSOR_TEST); }},
        {"a moved matrix", [] { glTranslatef(0.5f, 0.25f, 0.0f); },
         [] {
             GLfloat m[16] = {};
             glGetFloatv(GL_MODELVIEW_MATRIX, m);
             EXPECT_EQ(0.5f, m[12]);
         },
         [] { glLoadIdentity(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const std::vector<uint8_t> before = drawTestPicture();
        std::vector<uint8_t> shown;
        ProgressOverPicture bar(
            [&](int unit) {
                drawCompileProgressBar(unit);
                shown = readBackBuffer();
                context->swap();
            },
            kWidth, kHeight);
        c.set();
        bar.step(20);
        c.check();
        c.reset();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        EXPECT_TRUE(readBackBuffer() == before) << "the picture was not put back as it was";

        // What was presented: the bar on black, nothing of the picture.
        ASSERT_EQ(before.size(), shown.size());
        auto at = [&](int x, int y) { return &shown[(size_t(y) * kWidth + size_t(x)) * 4]; };
        EXPECT_EQ(0, at(2, 2)[0] | at(2, 2)[1] | at(2, 2)[2]);
        EXPECT_EQ(0, at(kWidth - 3, kHeight - 3)[0] | at(kWidth - 3, kHeight - 3)[1]);
        // Unit 5 of the bar, filled in white: just above the centre line, left of centre.
        const int x = int((((5 - 21 + 0.5) * 0.033571429) + 1.0) / 2.0 * kWidth);
        EXPECT_EQ(255, at(x, kHeight / 2 + 1)[0]);
        EXPECT_EQ(255, at(x, kHeight / 2 + 1)[1]);
        EXPECT_EQ(255, at(x, kHeight / 2 + 1)[2]);
    }
    gl.glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

}  // namespace
