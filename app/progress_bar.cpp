#include "app/progress_bar.h"

#include <array>

#include "platform/gl_context.h"

void drawCompileProgressBar(int programIndex)
{
    gl.glUseProgram(0);
    glPushMatrix();
    // 42 units across 1.41 of the 2.0 wide screen, 1 unit up = 0.1.
    glScalef(0.033571429f, 0.1f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(-21.0f, 0.0f);
    glVertex2f(21.0f, 0.0f);
    glVertex2f(21.0f, 1.0f);
    glVertex2f(-21.0f, 1.0f);
    glEnd();
    glRecti(-21, 0, programIndex - 21, 1);
    glPopMatrix();
}

void drawCompileProgress(int programIndex, GlContext& context)
{
    drawCompileProgressBar(programIndex);
    context.swap();
}

void ProgressOverPicture::step(int programIndex)
{
    picture_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColor{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    glViewport(0, 0, width_, height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());

    // Before the picture the screen was black (the default clear colour)
    // under the bar.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    present_(programIndex);

    // Identity matrices and the window's viewport: (-1, -1) is pixel (0, 0).
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
