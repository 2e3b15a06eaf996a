// The outline font of the browser build: the glyph meshes made on the host at
// build time (glyph_meshes.h) drawn with a small shader at the modelview
// matrix and colour of webgl_gl.h. Same layout rules as the native font: a
// line's glyphs follow one another by their cell increments, a centred line
// moves left by half its width, each newline moves down 1.3 x the black-box
// height of "M". A string is laid out once into a vertex buffer of its own
// (the project's strings never change); a line is one draw call.
#define GL_GLEXT_PROTOTYPES 1
#include <GLES3/gl3.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/outline_font.h"
#include "platform/webgl/glyph_meshes.h"
#include "platform/webgl/webgl_gl.h"

extern "C" void emscripten_glGetIntegerv(GLenum pname, GLint* data);

namespace {

const char* const kVertexStage = R"(#version 300 es
uniform mat4 transform;
in vec2 position;
void main() { gl_Position = transform * vec4(position, 0.0, 1.0); }
)";

const char* const kFragmentStage = R"(#version 300 es
precision highp float;
uniform vec4 colour;
out vec4 outColour;
void main() { outColour = colour; }
)";

struct LaidOutText {
    GLuint buffer = 0;
    std::vector<std::pair<GLint, GLsizei>> lines;  // first vertex, count
};

struct Font {
    GLuint program = 0;
    GLint transform = -1;
    GLint colour = -1;
    GLuint vertexArray = 0;
    std::map<std::pair<const char*, bool>, LaidOutText> texts;
};

Font* font = nullptr;

GLuint compileStage(GLenum type, const char* source, std::string* error)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = std::string("FONT: the text shader does not compile: ") + log;
    }
    return shader;
}

LaidOutText layOut(const char* s, bool centre)
{
    std::vector<float> vertices;
    LaidOutText text;
    const float linePitch = kGlyphMeshes[static_cast<unsigned char>('M')].metrics.gmfBlackBoxY * -1.3f;
    float y = 0.0f;
    size_t lineStart = 0;
    for (size_t i = 0;; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c != 10 && c != 0)
            continue;
        float width = 0.0f;
        for (size_t j = lineStart; j < i; ++j)
            width += kGlyphMeshes[static_cast<unsigned char>(s[j])].metrics.gmfCellIncX;
        float penX = centre ? -width * 0.5f : 0.0f;
        float penY = y;
        const GLint first = static_cast<GLint>(vertices.size() / 2);
        for (size_t j = lineStart; j < i; ++j) {
            const GlyphMesh& g = kGlyphMeshes[static_cast<unsigned char>(s[j])];
            for (uint32_t v = 0; v < g.vertexCount; ++v) {
                vertices.push_back(kGlyphVertices[2 * (g.firstVertex + v)] + penX);
                vertices.push_back(kGlyphVertices[2 * (g.firstVertex + v) + 1] + penY);
            }
            if (static_cast<unsigned char>(s[j]) < kFontGlyphCount) {
                penX += g.metrics.gmfCellIncX;
                penY += g.metrics.gmfCellIncY;
            }
        }
        text.lines.emplace_back(first, static_cast<GLsizei>(vertices.size() / 2) - first);
        y += linePitch;
        lineStart = i + 1;
        if (c == 0)
            break;
    }
    glGenBuffers(1, &text.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, text.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    return text;
}

}  // namespace

bool CreateOutlineFont(std::string* error, bool)
{
    DestroyOutlineFont();
    auto* f = new Font;
    GLuint vs = compileStage(GL_VERTEX_SHADER, kVertexStage, error);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, kFragmentStage, error);
    if (!error->empty()) {
        delete f;
        return false;
    }
    f->program = glCreateProgram();
    glAttachShader(f->program, vs);
    glAttachShader(f->program, fs);
    glBindAttribLocation(f->program, 0, "position");
    glLinkProgram(f->program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(f->program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        *error = "FONT: the text shader does not link";
        glDeleteProgram(f->program);
        delete f;
        return false;
    }
    f->transform = glGetUniformLocation(f->program, "transform");
    f->colour = glGetUniformLocation(f->program, "colour");
    glGenVertexArrays(1, &f->vertexArray);
    font = f;
    std::fprintf(stderr, "FONT: \"Arial\" is %s (glyph meshes made at build time)\n", kGlyphFace);
    return true;
}

void DestroyOutlineFont()
{
    if (!font)
        return;
    for (auto& [key, text] : font->texts)
        glDeleteBuffers(1, &text.buffer);
    glDeleteVertexArrays(1, &font->vertexArray);
    glDeleteProgram(font->program);
    delete font;
    font = nullptr;
}

void DrawOutlineWarmUp()
{
    // Nothing to do: the glyphs' small program is compiled and linked when
    // the font is created, and WebGL has no fixed-function pipeline.
}

void DrawOutlineText(const char* s, bool centre)
{
    if (!font || !s)
        return;
    GLint savedProgram = 0, savedVertexArray = 0, savedBuffer = 0;
    emscripten_glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
    emscripten_glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVertexArray);
    emscripten_glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);

    glBindVertexArray(font->vertexArray);
    auto key = std::make_pair(s, centre);
    auto it = font->texts.find(key);
    if (it == font->texts.end())
        it = font->texts.emplace(key, layOut(s, centre)).first;
    glBindBuffer(GL_ARRAY_BUFFER, it->second.buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glUseProgram(font->program);
    glUniformMatrix4fv(font->transform, 1, GL_FALSE, webGlModelView());
    glUniform4fv(font->colour, 1, webGlCurrentColour());
    for (const auto& [first, count] : it->second.lines)
        if (count > 0)
            glDrawArrays(GL_TRIANGLES, first, count);

    glUseProgram(static_cast<GLuint>(savedProgram));
    glBindVertexArray(static_cast<GLuint>(savedVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
}
