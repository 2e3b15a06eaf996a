/*
 * Draws a blur pyramid by bouncing between two targets, two passes per mip level, at the sizes
 * pyramidLevelSizes gives. The caller makes the pyramid's program current first, since the
 * uniforms set here go to the current program. After each pass pyramidStep calls the one global
 * hook, if set, and then restores what the next pass relies on.
 */
#include "render/blur_pyramid.h"

#include <algorithm>
#include <utility>

#include "platform/gl_entry.h"
#include "render/fullscreen.h"
#include "render/program_table.h"
#include "render/render_target.h"

PyramidLevels pyramidLevelSizes(uint32_t w, uint32_t h)
{
    PyramidLevels levels;
    // 1920 x 810 fills all eight entries and ends at 15 x 6; 4 x 2 stops after three: 4 x 2, 2 x
    // 1, 1 x 1.
    for (LevelSize& size : levels.sizes) {
        size = {w, h};
        ++levels.count;
        if (w * h == 1)
            break;
        w = std::max<uint32_t>(w / 2, 1);
        h = std::max<uint32_t>(h / 2, 1);
    }
    return levels;
}

namespace {
PyramidPassHook passHook = nullptr;
void* passHookContext = nullptr;
}  // namespace

void setPyramidPassHook(PyramidPassHook hook, void* context)
{
    passHook = hook;
    passHookContext = context;
}

void pyramidStep()
{
    if (!passHook)
        return;
    // Without this the next pass would send its uniforms to whatever program the hook left
    // current.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    passHook(passHookContext);
    gl.glUseProgram(static_cast<GLuint>(program));
    gl.glActiveTexture(GL_TEXTURE0);
}

RenderTarget& drawBlurPyramid(RenderTarget& a, RenderTarget& b, GLuint source, uint32_t w, uint32_t h)
{
    RenderTarget* src = &a;
    RenderTarget* dst = &b;
    gl.glActiveTexture(GL_TEXTURE0);
    const PyramidLevels levels = pyramidLevelSizes(w, h);
    for (int32_t level = 0; level < levels.count; ++level) {
        const LevelSize size = levels.sizes[static_cast<size_t>(level)];
        gl.glUniform1i(kLevelLocation, level);
        gl.glUniform2f(kPixelSizeLocation, 1.0f / static_cast<float>(size.width),
                       1.0f / static_cast<float>(size.height));
        for (int32_t pass = 0; pass < 2; ++pass) {
            gl.glUniform1i(kPassLocation, pass);
            const bool first = level == 0 && pass == 0;
            // The first pass writes b and each later one swaps, so pass 0 of a level lands in b
            // and pass 1 in a.
            if (!first)
                std::swap(src, dst);
            dst->begin();
            dst->setLevel(level);
            if (first) {
                gl.glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, source);
            } else {
                src->bindFirstTexture();
            }
            drawFullscreenTriangle();
            dst->end();
            // The next pass may read any level of what was just written.
            dst->bindFirstTexture();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 8);
            pyramidStep();
        }
    }
    return *dst;
}
