// The warm-up draws leave the state as they found it and never touch the
// picture on the screen.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/program_warmup.h"
#include "render/programs.h"
#include "render/render_target.h"
#include "render_test_support.h"

namespace {

using namespace rendertest;
using B = WarmUpBinding;

TEST(ProgramWarmUp, LeavesStateAndScreenAsFound)
{
    context();
    NodeGraph graph;
    ASSERT_TRUE(compileAllPrograms(graph, {}));
    ProgramsReleaser release;

    // A caller drawing into a target of its own while it reads from another,
    // with a program, texture unit, viewport and clear colour of its own and
    // a grey screen.
    RenderTarget caller(32, 16, 1, false);
    RenderTarget source(8, 8, 1, false);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    caller.begin();
    GLint drawn = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebufferName());
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    ASSERT_NE(drawn, read);
    glViewport(3, 4, 20, 10);
    glClearColor(0.25f, 0.0f, 0.0f, 1.0f);
    const GLuint callersProgram = programObject(17);
    ASSERT_NE(0u, callersProgram);
    gl.glUseProgram(callersProgram);
    gl.glActiveTexture(GL_TEXTURE0 + 2);

    std::vector<int> steps;
    warmUpPrograms({{kFixedFunction, {}, false},
                    {17, {B::PyramidTexture}, false},
                    {18, {B::PlainTexture, B::PyramidTexture}, true},
                    {33, {}, false}},
                   [&steps](int k) { steps.push_back(k); });
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), steps);

    // The caller's state, as it left it.
    GLint program = -1, active = 0, drawnNow = 0, readNow = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clear{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawnNow);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readNow);
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(GLint(callersProgram), program);
    EXPECT_EQ(GL_TEXTURE0 + 2, active);
    EXPECT_EQ(drawn, drawnNow);
    EXPECT_EQ(read, readNow);
    EXPECT_EQ((std::array<GLint, 4>{3, 4, 20, 10}), viewport);
    EXPECT_EQ((std::array<GLfloat, 4>{0.25f, 0.0f, 0.0f, 1.0f}), clear);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The texture units the draws used are left empty, as the caller had them.
    for (GLenum unit : {0, 1}) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound) << "unit " << unit;
    }
    gl.glUseProgram(0);
    gl.glActiveTexture(GL_TEXTURE0);
    caller.end();

    // The screen pass drew one pixel of the screen and cleared it to black;
    // the rest of the screen is as the caller left it.
    std::array<uint8_t, 4> corner{}, next{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
    glReadPixels(1, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    EXPECT_EQ(0, corner[0] + corner[1] + corner[2]);
    EXPECT_NEAR(128, next[0], 1);
    glClearColor(0, 0, 0, 1);
}

}  // namespace
