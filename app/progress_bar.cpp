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

namespace {

// The drawing state a step needs, whatever the node before it left: the
// window's framebuffer, no program or pixel buffer, no texture, blend,
// scissor or other test, all colour channels, white, identity matrices and
// the window's viewport. Everything is put back as it was.
class CleanDrawingState {
public:
    CleanDrawingState(int width, int height)
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();

        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glUseProgram(0);
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        for (GLint i = 0; i < units; ++i) {
            gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
            glDisable(GL_TEXTURE_2D);
        }
        gl.glActiveTexture(GL_TEXTURE0);
        for (GLenum test : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_CULL_FACE})
            glDisable(test);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glViewport(0, 0, width, height);
    }
    ~CleanDrawingState()
    {
        // The framebuffers first: the draw and read buffers popped below
        // belong to them.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
        gl.glActiveTexture(static_cast<GLenum>(activeTexture_));
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_));
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_));
        gl.glUseProgram(static_cast<GLuint>(program_));
    }
    CleanDrawingState(const CleanDrawingState&) = delete;
    CleanDrawingState& operator=(const CleanDrawingState&) = delete;

private:
    GLint draw_ = 0, read_ = 0, program_ = 0, pack_ = 0, unpack_ = 0, activeTexture_ = GL_TEXTURE0;
};

}  // namespace

void ProgressOverPicture::step(int programIndex)
{
    picture_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const CleanDrawingState clean(width_, height_);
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
}
