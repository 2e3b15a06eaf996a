/*
 * Draws one triangle without vertex data, looking up the context's profile once and binding an
 * empty vertex array object if it is core.
 */
#include "render/fullscreen.h"

#include "platform/gl_entry.h"

namespace {

bool profileChecked = false;
bool coreProfile = false;
GLuint emptyVao = 0;

}  // namespace

void drawFullscreenTriangle()
{
    if (!profileChecked) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        coreProfile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
        profileChecked = true;
    }
    if (coreProfile && emptyVao == 0) {
        gl.glGenVertexArrays(1, &emptyVao);
        gl.glBindVertexArray(emptyVao);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
}

void releaseFullscreenState()
{
    if (emptyVao != 0)
        gl.glDeleteVertexArrays(1, &emptyVao);
    emptyVao = 0;
    // The next context may have another profile, so the next draw asks again.
    profileChecked = false;
    coreProfile = false;
}
