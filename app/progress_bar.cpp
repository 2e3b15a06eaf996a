#include "app/progress_bar.h"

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
