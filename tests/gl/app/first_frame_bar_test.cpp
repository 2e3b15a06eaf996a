// The bar's steps over the first frame (show/first_frame.h): a step over a
// half-drawn picture presents the bar on black and puts the picture back
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/progress_bar.h"
#include "gl/back_buffer.h"
#include "platform/gl_context.h"

namespace {

constexpr int kWidth = 96, kHeight = 54;

std::vector<uint8_t> readBackBuffer()
{
    return backBufferPixels(kWidth, kHeight);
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
