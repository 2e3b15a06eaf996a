// The same context on an X server (a private Xvfb of each test's own): SDL's
// x11 driver with EGL gives a full entry table; with GLX forced, Xvfb offers
// no swap control, and the table must say so rather than hand out a stub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gl/x_server.h"
#include "platform/gl_context.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class X11Gl : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server_.start(320, 240, 24, &error)) << error;
        display_.emplace("DISPLAY", server_.display().c_str());
    }
    XServer server_;
    std::optional<ScopedEnv> display_;
    ScopedEnv driver_{"SDL_VIDEODRIVER", "x11"};
};

TEST_F(X11Gl, EglOnX11FillsTheTable)
{
    std::string error;
    auto ctx = openOffscreenGl(16, 16, &error);
    ASSERT_TRUE(ctx) << error;
    GlDriverInfo info = ctx->context().driverInfo();
    EXPECT_EQ(GlWindowSystem::Egl, info.windowSystem);
    EXPECT_TRUE(info.compatibilityProfile);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(255, px[0]);
    EXPECT_EQ(255, px[1]);
    EXPECT_EQ(0, px[2]);
}

TEST_F(X11Gl, GlxWithoutSwapControlIsReportedByName)
{
    ScopedEnv glx("SDL_VIDEO_X11_FORCE_EGL", "0");
    std::string error;
    auto ctx = openOffscreenGl(16, 16, &error);
    if (ctx) {
        // A server with swap control passes; then the table must be whole.
        EXPECT_NE(nullptr, reinterpret_cast<void*>(gl.wglSwapIntervalEXT));
        EXPECT_EQ(GlWindowSystem::Glx, ctx->context().driverInfo().windowSystem);
    } else {
        EXPECT_NE(std::string::npos, error.find("wglSwapIntervalEXT")) << error;
        EXPECT_NE(std::string::npos, error.find("swap_control")) << error;
    }
}

}  // namespace
