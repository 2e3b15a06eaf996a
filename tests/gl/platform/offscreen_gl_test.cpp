// The offscreen context that gl tests and offline rendering stand on: a
// compatibility context of 4.3 or later, legacy drawing, read-back of the
// default framebuffer, a full entry table, and clean teardown.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/gl_context.h"

namespace {

std::array<uint8_t, 4> pixelAt(int x, int y)
{
    std::array<uint8_t, 4> px{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(OffscreenGl, GivesACompatibilityContextOf43OrLater)
{
    std::string error;
    auto ctx = openOffscreenGl(32, 24, &error);
    ASSERT_TRUE(ctx) << error;
    GlDriverInfo info = ctx->context().driverInfo();
    EXPECT_TRUE(info.major > 4 || (info.major == 4 && info.minor >= 3)) << info.versionText;
    EXPECT_TRUE(info.compatibilityProfile) << info.versionText;
    EXPECT_EQ(GlWindowSystem::Egl, info.windowSystem);
    EXPECT_GE(ctx->context().depthBits(), 16);
}

TEST(OffscreenGl, DefaultFramebufferHasTheRequestedSize)
{
    struct Case { int w, h; };
    for (Case c : {Case{32, 24}, Case{17, 9}}) {
        std::string error;
        auto ctx = openOffscreenGl(c.w, c.h, &error);
        ASSERT_TRUE(ctx) << error;
        EXPECT_EQ(c.w, ctx->width());
        EXPECT_EQ(c.h, ctx->height());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(c.w, viewport[2]);
        EXPECT_EQ(c.h, viewport[3]);
        // The far corner exists and takes the clear colour; one past it does not.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 255, 255}), pixelAt(c.w - 1, c.h - 1));
    }
}

TEST(OffscreenGl, LegacyDrawingLandsInFramebufferZero)
{
    std::string error;
    auto ctx = openOffscreenGl(32, 32, &error);
    ASSERT_TRUE(ctx) << error;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A triangle over the lower-left half, drawn with the fixed-function pipeline.
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), pixelAt(2, 2));
    EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), pixelAt(29, 29));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(OffscreenGl, FillsEveryEntryOfTheTable)
{
    std::string error;
    auto ctx = openOffscreenGl(8, 8, &error);
    ASSERT_TRUE(ctx) << error;
    auto* slots = reinterpret_cast<void* const*>(&gl);
    for (size_t i = 0; i < glEntryNames.size(); ++i)
        EXPECT_NE(nullptr, slots[i]) << glEntryNames[i];
}

TEST(OffscreenGl, TableFunctionsWorkOnTheContext)
{
    std::string error;
    auto ctx = openOffscreenGl(8, 8, &error);
    ASSERT_TRUE(ctx) << error;

    GLuint shader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    ASSERT_NE(0u, shader);
    const char* src = "#version 430\nlayout(location=0) out vec4 c;\nvoid main(){c=vec4(1);}\n";
    gl.glShaderSource(shader, 1, &src, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(GL_TRUE, ok);
    gl.glDeleteShader(shader);

    // The ARB debug-output entry must be the real function: inserting a
    // message into an enabled debug log must not raise an error.
    glEnable(GL_DEBUG_OUTPUT);
    gl.glDebugMessageInsertARB(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 1,
                               GL_DEBUG_SEVERITY_NOTIFICATION, -1, "vantorix");
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    EXPECT_NE(0u, fbo);
    gl.glDeleteFramebuffers(1, &fbo);
}

TEST(OffscreenGl, OpensAgainAfterTeardown)
{
    for (int round = 0; round < 3; ++round) {
        std::string error;
        auto ctx = openOffscreenGl(16, 16, &error);
        ASSERT_TRUE(ctx) << "round " << round << ": " << error;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), pixelAt(8, 8));
        ctx->swap();
    }
}

}  // namespace
