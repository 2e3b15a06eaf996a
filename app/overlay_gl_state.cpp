/*
 * Saves the OpenGL state on construction, sets up identity matrices and the window's framebuffer,
 * and restores it all on destruction.
 */
#include "app/overlay_gl_state.h"

OverlayGlState::OverlayGlState()
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetFloatv(GL_CURRENT_COLOR, colour_);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.glUseProgram(0);
}

OverlayGlState::~OverlayGlState()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // After the matrix pops: the attributes include the matrix mode, which those pops change.
    glPopAttrib();
    gl.glUseProgram(GLuint(program_));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer_));
    glColor4fv(colour_);
}
