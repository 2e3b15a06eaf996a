/*
 * Draws frames in a fixed order from values that capture copied out of an evaluated graph; capture
 * has to run first, since the parameter lists start empty. The scene is drawn, blurred, composited
 * with its own glow and then graded, while the text has a separate target and blur. The graded
 * picture and the blurred text meet on framebuffer 0. composite draws into whatever framebuffer
 * and viewport its caller has set.
 */
#include "offline/bare_passes.h"

#include "platform/outline_font.h"
#include "project/text_node.h"
#include "render/blur_pyramid.h"
#include "render/fullscreen.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/screen.h"

namespace {

std::vector<float> floatInputs(Node* node, int first, int last)
{
    std::vector<float> v;
    for (int i = first; i <= last; ++i)
        v.push_back(node->inputFloat(i));
    return v;
}

void bindTexture(int unit, GLuint texture)
{
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Takes values in the order of the program's groups: groups of 3 and 1 components use values 0 to
// 2 and then value 3. It stops at the first group the remaining values cannot fill, so nothing is
// read past the end.
void sendGroups(int program, const std::vector<float>& values)
{
    size_t next = 0;
    for (const UniformGroup& g : shaderProgramTable.programGroups(program)) {
        if (next + static_cast<size_t>(g.components) > values.size())
            break;
        const float* v = &values[next];
        next += static_cast<size_t>(g.components);
        switch (g.components) {
        case 1: gl.glUniform1fv(g.location, 1, v); break;
        case 2: gl.glUniform2fv(g.location, 1, v); break;
        case 3: gl.glUniform3fv(g.location, 1, v); break;
        default: gl.glUniform4fv(g.location, 1, v); break;
        }
    }
}

}  // namespace

BarePasses::BarePasses(int32_t width, int32_t height)
    : width_(width), height_(height), scene_(width, height, 1, false), text_(width, height, 1, false),
      grade_(width, height, 1, false)
{
    // Generating mipmaps here gives the pyramid textures their smaller levels before the first
    // draw.
    for (auto* t : {&sceneA_, &sceneB_, &textA_, &textB_}) {
        *t = std::make_unique<RenderTarget>(width, height, 1, false);
        glBindTexture(GL_TEXTURE_2D, (*t)->colorTexture(0));
        gl.glGenerateMipmap(GL_TEXTURE_2D);
    }
}

// The invitation's nodes: 28 the scene, 14 the grade, 4 and 13 the two
// bloom composites, 10, 15 and 16 the lines of text.
void BarePasses::capture(NodeGraph& graph)
{
    // Both ends are included: 17 values for the scene, 26 for the grade and 3 for each composite.
    sceneParams_ = floatInputs(graph.node(28), 1, 17);
    gradeParams_ = floatInputs(graph.node(14), 4, 29);
    bloomParams_ = floatInputs(graph.node(4), 3, 5);
    compositeParams_ = floatInputs(graph.node(13), 3, 5);
    rows_.clear();
    for (int n : {10, 15, 16}) {
        Node* t = graph.node(n);
        // The cast is unchecked, so these indices must hold TextNodes. Only the text's pointer is
        // kept, so its characters must outlive the rows.
        rows_.push_back({t->inputFloat(0), t->inputFloat(1), t->inputFloat(2), t->inputFloat(3), t->inputFloat(4),
                         t->inputFloat(5), static_cast<TextNode*>(t)->text});
    }
}

void BarePasses::draw(int32_t frameIndex)
{
    clear(0, 0.0f, 0.0f, 0.0f);
    clear(scene_.framebufferName(), 0.0f, 0.0f, 1.0f);
    clear(text_.framebufferName(), 0.0f, 0.0f, 0.0f);
    for (const TextRow& row : rows_)
        drawText(row);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebufferName());
    glViewport(0, 0, width_, height_);
    gl.glUseProgram(programObject(33));
    sendGroups(33, sceneParams_);
    drawFullscreenTriangle();
    // Without a program the fixed-function pipeline is active again, which the next frame's text
    // needs for its matrix and colour.
    gl.glUseProgram(0);

    const GLuint sceneGlow = pyramid(scene_.colorTexture(0), *sceneA_, *sceneB_);

    // The composite writes into the scene target, and sampling a texture that is attached to the
    // framebuffer being drawn is undefined in OpenGL, so it reads a copy.
    const GLuint copy = sceneCopy_.copyFrom(scene_.colorTexture(0));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebufferName());
    glViewport(0, 0, width_, height_);
    composite(copy, sceneGlow, bloomParams_);

    grade_.begin();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(programObject(28));
    bindTexture(0, scene_.colorTexture(0));
    sendGroups(28, gradeParams_);
    gl.glUniform1i(kFrameIndexLocation, frameIndex);
    drawFullscreenTriangle();
    bindTexture(0, 0);
    gl.glUseProgram(0);
    grade_.end();

    const GLuint textGlow = pyramid(text_.colorTexture(0), *textA_, *textB_);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Viewport v = letterboxViewport(screen);
    glViewport(v.x, v.y, v.width, v.height);
    composite(grade_.colorTexture(0), textGlow, compositeParams_);
}

void BarePasses::clear(GLuint framebuffer, float r, float g, float b) const
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width_, height_);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void BarePasses::drawText(const TextRow& row) const
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, text_.framebufferName());
    glViewport(0, 0, width_, height_);
    glPushMatrix();
    glTranslatef(row.x, row.y, 0.0f);
    // Dividing by the aspect ratio keeps letters in proportion: at 1920 by 1080, size 0.1 scales x
    // by about 0.056 and y by 0.1. The scale follows the translation, so it does not move the row.
    glScalef(row.size / (static_cast<float>(width_) / static_cast<float>(height_)), row.size, 1.0f);
    glColor4f(row.r, row.g, row.b, 1.0f);
    DrawOutlineText(row.text, false);
    glPopMatrix();
}

void BarePasses::composite(GLuint raw, GLuint glow, const std::vector<float>& params) const
{
    gl.glUseProgram(programObject(18));
    bindTexture(0, raw);
    bindTexture(1, glow);
    sendGroups(18, params);
    drawFullscreenTriangle();
    bindTexture(0, 0);
    bindTexture(1, 0);
    gl.glUseProgram(0);
}

GLuint BarePasses::pyramid(GLuint source, RenderTarget& a, RenderTarget& b) const
{
    gl.glUseProgram(programObject(17));
    const GLuint result = drawBlurPyramid(a, b, source, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_))
                              .colorTexture(0);
    bindTexture(0, 0);
    gl.glUseProgram(0);
    return result;
}
