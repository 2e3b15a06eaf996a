// Render targets: texture formats and sampling state, viewports per level,
// and the framebuffer and viewport they hand back.
#include <gtest/gtest.h>

#include <array>

#include "render/render_target.h"
#include "render_test_support.h"

using namespace rendertest;

namespace {

// Leaves the texture bound on the active unit, so any check of the current binding has to come
// before this call or use another target.
GLint texParam(GLuint texture, GLenum param)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, param, &v);
    return v;
}

// Asks about level 0 only and, like texParam, leaves the texture bound.
GLint levelParam(GLuint texture, GLenum param)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, param, &v);
    return v;
}

// Every test starts with framebuffer 0, the full-screen viewport and texture unit 0 active,
// whatever the test before it left behind.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override { resetState(); }
};

TEST_F(RenderTargetTest, MakesFloatTexturesAttachedInOrderWithOptionalDepth)
{
    RenderTarget target(8, 4, 3, true);
    ASSERT_EQ(3, target.colorCount());
    for (int c = 0; c < 3; ++c) {
        GLuint t = target.colorTexture(c);
        EXPECT_EQ(GL_RGBA32F, levelParam(t, GL_TEXTURE_INTERNAL_FORMAT));
        EXPECT_EQ(8, levelParam(t, GL_TEXTURE_WIDTH));
        EXPECT_EQ(4, levelParam(t, GL_TEXTURE_HEIGHT));
        EXPECT_EQ(GL_LINEAR, texParam(t, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_LINEAR, texParam(t, GL_TEXTURE_MAG_FILTER));
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            EXPECT_EQ(GL_MIRRORED_REPEAT, texParam(t, wrap));
    }
    ASSERT_NE(0u, target.depthTexture());
    EXPECT_EQ(GL_DEPTH_COMPONENT32F, levelParam(target.depthTexture(), GL_TEXTURE_INTERNAL_FORMAT));
    // With comparison off, a shader that samples the depth texture reads the stored depth and not
    // the result of a test against a reference value.
    EXPECT_EQ(GL_NONE, texParam(target.depthTexture(), GL_TEXTURE_COMPARE_MODE));
    // The last texture made stays bound on the active unit.
    // (texParam rebinds, so check with a fresh target.)
    RenderTarget plain(2, 2, 2, false);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(plain.colorTexture(1), static_cast<GLuint>(bound));
    EXPECT_EQ(0u, plain.depthTexture());

    // Attachments and draw buffers belong to the framebuffer object, so the target has to be bound
    // for the queries below.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebufferName());
    // Checks both halves of the path from shader to texture: output c goes to colour attachment c,
    // and that attachment holds colour texture c.
    for (int c = 0; c < 3; ++c) {
        GLint name = 0;
        gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + c,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        EXPECT_EQ(target.colorTexture(c), static_cast<GLuint>(name));
        GLint drawBuffer = 0;
        glGetIntegerv(GL_DRAW_BUFFER0 + c, &drawBuffer);
        EXPECT_EQ(static_cast<GLint>(GL_COLOR_ATTACHMENT0 + c), drawBuffer);
    }
    GLint depthName = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depthName);
    EXPECT_EQ(target.depthTexture(), static_cast<GLuint>(depthName));
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(RenderTargetTest, ViewportFollowsTheLevelWithTruncatingHalving)
{
    struct Case {
        int w, h, level;
        std::array<GLint, 4> expected;
    };
    // The size is halved once per level and rounded down: 15x7 becomes 7x3, then 3x1 at level 2.
    // Nothing holds it at 1, so 16x1 at level 1 gives a height of 0, where a GL mip level would
    // still be 1 high.
    const Case cases[] = {
        {16, 1, 0, {0, 0, 16, 1}},
        {16, 1, 1, {0, 0, 8, 0}},
        {64, 48, 3, {0, 0, 8, 6}},
        {15, 7, 2, {0, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        RenderTarget target(c.w, c.h, 1, false);
        glBindTexture(GL_TEXTURE_2D, target.colorTexture(0));
        // The levels must exist before one is attached, since a framebuffer with an attachment
        // that has no image is incomplete.
        gl.glGenerateMipmap(GL_TEXTURE_2D);
        target.begin();
        // The level is set between begin and end, so the viewport and attachment queries below see
        // this target's framebuffer.
        target.setLevel(c.level);
        EXPECT_EQ(c.expected, viewport()) << c.w << "x" << c.h << " level " << c.level;
        GLint attachedLevel = -1;
        gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &attachedLevel);
        EXPECT_EQ(c.level, attachedLevel);
        target.end();
        // A later bracket keeps the level set last.
        target.begin();
        EXPECT_EQ(c.expected, viewport());
        target.end();
    }
}

TEST_F(RenderTargetTest, SetLevelLimitsSamplingToTheLevelBelow)
{
    RenderTarget target(16, 16, 2, false);
    for (int c = 0; c < 2; ++c) {
        glBindTexture(GL_TEXTURE_2D, target.colorTexture(c));
        gl.glGenerateMipmap(GL_TEXTURE_2D);
    }
    target.begin();
    target.setLevel(0);
    for (int c = 0; c < 2; ++c) {
        // Level 0 opens the whole chain for filtered reading. A 16x16 texture has levels 0 to 4,
        // so the 7 is just an upper bound that GL cuts to the last level.
        EXPECT_EQ(0, texParam(target.colorTexture(c), GL_TEXTURE_BASE_LEVEL));
        EXPECT_EQ(7, texParam(target.colorTexture(c), GL_TEXTURE_MAX_LEVEL));
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, texParam(target.colorTexture(c), GL_TEXTURE_MIN_FILTER));
    }
    // Drawing into level 3 narrows sampling to level 2 alone, in both textures. A pass can then
    // read the level above while it writes the next smaller one, without reading from the image it
    // draws into.
    target.setLevel(3);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // With two colour textures, setLevel ends on unit 1. The texParam calls after this bind on
    // that unit.
    EXPECT_EQ(static_cast<GLint>(GL_TEXTURE1), active);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(2, texParam(target.colorTexture(c), GL_TEXTURE_BASE_LEVEL));
        EXPECT_EQ(2, texParam(target.colorTexture(c), GL_TEXTURE_MAX_LEVEL));
    }
    target.end();
}

TEST_F(RenderTargetTest, EndRestoresTheFramebufferAndViewportFoundByBegin)
{
    RenderTarget outer(32, 32, 1, false);
    RenderTarget inner(4, 2, 1, false);
    // A viewport that matches neither target, so finding it again at the end can only mean it was
    // saved and restored.
    glViewport(3, 5, 7, 9);
    outer.begin();
    EXPECT_EQ(static_cast<GLint>(outer.framebufferName()), drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 32, 32}), viewport());
    // Brackets nest like a stack: inner.begin() saves outer's framebuffer and its 32x32 viewport,
    // and inner.end() brings both back. They therefore have to be closed in reverse order.
    inner.begin();
    EXPECT_EQ(static_cast<GLint>(inner.framebufferName()), drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 4, 2}), viewport());
    inner.end();
    // Another target's framebuffer, current before, is current again.
    EXPECT_EQ(static_cast<GLint>(outer.framebufferName()), drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 32, 32}), viewport());
    outer.end();
    EXPECT_EQ(0, drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{3, 5, 7, 9}), viewport());
}

TEST_F(RenderTargetTest, DestroyingABoundTargetLeavesFramebufferZero)
{
    // The names are kept outside the block because the target is already destroyed when they are
    // checked.
    GLuint framebuffer = 0;
    GLuint texture = 0;
    {
        RenderTarget target(4, 4, 1, false);
        framebuffer = target.framebufferName();
        texture = target.colorTexture(0);
        // The bracket is left open on purpose: the destructor runs while the framebuffer is still
        // current. GL falls back to framebuffer 0 when the bound one is deleted.
        target.begin();
        EXPECT_EQ(static_cast<GLint>(framebuffer), drawFramebuffer());
    }
    EXPECT_EQ(0, drawFramebuffer());
    EXPECT_FALSE(glIsTexture(texture));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(RenderTargetTest, FramebufferHandleBindsOnlyOnce)
{
    FramebufferHandle handle;
    EXPECT_FALSE(handle.bound());
    handle.unbind();  // not bound: leaves the current binding alone
    RenderTarget other(2, 2, 1, false);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, other.framebufferName());
    // The handle goes by its own flag and not by what GL has bound, so an unbind without a bind
    // leaves the other target's framebuffer current.
    handle.unbind();
    EXPECT_EQ(static_cast<GLint>(other.framebufferName()), drawFramebuffer());
    handle.bind();
    EXPECT_TRUE(handle.bound());
    EXPECT_EQ(static_cast<GLint>(handle.name()), drawFramebuffer());
    handle.unbind();
    EXPECT_FALSE(handle.bound());
    // After a real bind, unbind goes to framebuffer 0 and not back to the other target, unlike the
    // end() of a RenderTarget.
    EXPECT_EQ(0, drawFramebuffer());
}

}  // namespace
