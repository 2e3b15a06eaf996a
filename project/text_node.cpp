/*
 * Draws a string, or a row of separately placed pages, into a linked framebuffer with
 * fixed-function OpenGL. A run saves the draw framebuffer and viewport, sets a matrix in which one
 * unit is one glyph unit, draws, then undoes all three. Page drawing relies on that matrix being
 * current.
 */
#include "project/text_node.h"

#include <new>

#include "graph/registry.h"
#include "platform/gl_entry.h"
#include "platform/outline_font.h"

namespace {

enum Input {
    kX = 0,
    kY = 1,
    kSize = 2,
    kRed = 3,
    kGreen = 4,
    kBlue = 5,
    kCentre = 6,
    kFramebuffer = 7,
    kWidth = 8,
    kHeight = 9,
};

}  // namespace

void TextNode::run()
{
    // An unlinked input never names a target, not even the screen (value 0).
    const int32_t fb = inputInt(kFramebuffer);
    if (inputs[kFramebuffer].type != static_cast<int32_t>(ParamType::Framebuffer) ||
        inputs[kFramebuffer].source < 0 || fb == -1)
        return;

    const float x = inputFloat(kX);
    const float y = inputFloat(kY);
    const float size = inputFloat(kSize);
    const int32_t width = inputInt(kWidth);
    const int32_t height = inputInt(kHeight);
    const float r = inputFloat(kRed);
    const float g = inputFloat(kGreen);
    const float b = inputFloat(kBlue);

    GLint savedFramebuffer = 0;
    GLint savedViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);

    glViewport(0, 0, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fb));

    glPushMatrix();
    // Translating before scaling keeps x and y in the target's own coordinates; the other way
    // round they would be multiplied by the size.
    glTranslatef(x, y, 0.0f);
    // Undo the target's aspect so one glyph unit is as many pixels wide as high.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    glScalef(size / aspect, size, 1.0f);
    glColor4f(r, g, b, 1.0f);
    // Fixed-function drawing takes effect only with no shader program current.
    gl.glUseProgram(0);
    const bool centre = inputFloat(kCentre) > 0.5f;
    if (pages.empty())
        DrawOutlineText(text, centre);
    else
        drawPages(centre);
    glPopMatrix();

    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    forcedRun = true;
}

void TextNode::drawPages(bool centre) const
{
    // Centred, the row is one line from its start to the last page's end.
    const float shift = centre ? -pagesEnd * 0.5f : 0.0f;
    // Each page gets its own matrix level, so places count from the row's start and don't add up.
    // With pagesEnd 10, a centred page at 4 starts at -5 + 4 = -1. The shift already centres the
    // row, hence false for the page itself.
    for (const Page& page : pages) {
        glPushMatrix();
        glTranslatef(shift + page.at, 0.0f, 0.0f);
        DrawOutlineText(page.text.c_str(), false);
        glPopMatrix();
    }
}

void registerTextOperator()
{
    registerNodeFactory(NodeKind::Text, makeNode<TextNode>);
}
