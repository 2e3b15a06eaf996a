#define GL_GLEXT_PROTOTYPES 1
#include "platform/webgl/webgl_gl.h"

#include <emscripten/html5.h>

#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gl_context.h"
#include "platform/gl_entry.h"
#include "shaders/glsl_es.h"

// Emscripten's own WebGL functions, under the names it keeps for code that
// defines the GL names itself (as this file does for a few of them).
extern "C" {
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
void emscripten_glGetIntegerv(GLenum pname, GLint* data);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void emscripten_glDeleteTextures(GLsizei n, const GLuint* textures);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length);
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glUseProgram(GLuint program);
void emscripten_glDeleteProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const GLchar* name);
void emscripten_glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void emscripten_glUniform1i(GLint location, GLint v0);
void emscripten_glUniform1iv(GLint location, GLsizei count, const GLint* value);
void emscripten_glUniform2iv(GLint location, GLsizei count, const GLint* value);
void emscripten_glUniform3iv(GLint location, GLsizei count, const GLint* value);
void emscripten_glUniform4iv(GLint location, GLsizei count, const GLint* value);
void emscripten_glUniform1fv(GLint location, GLsizei count, const GLfloat* value);
void emscripten_glUniform2fv(GLint location, GLsizei count, const GLfloat* value);
void emscripten_glUniform3fv(GLint location, GLsizei count, const GLfloat* value);
void emscripten_glUniform4fv(GLint location, GLsizei count, const GLfloat* value);
void emscripten_glGenFramebuffers(GLsizei n, GLuint* framebuffers);
void emscripten_glBindFramebuffer(GLenum target, GLuint framebuffer);
void emscripten_glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                       GLint level);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                  GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);
}

namespace {

// ---- Desktop uniform locations over WebGL's --------------------------------

struct ProgramUniforms {
    std::unordered_map<GLint, GLint> webglLocation;    // desktop location -> WebGL's
    std::unordered_map<std::string, GLint> declared;   // name -> desktop location
};

std::unordered_map<GLuint, std::vector<EsUniformNote>> shaderNotes;
std::unordered_map<GLuint, std::vector<GLuint>> attachedShaders;
std::unordered_map<GLuint, ProgramUniforms> programUniforms;
GLuint currentProgram = 0;

GLint webglLocation(GLint desktop)
{
    auto p = programUniforms.find(currentProgram);
    if (p == programUniforms.end())
        return -1;
    auto l = p->second.webglLocation.find(desktop);
    return l == p->second.webglLocation.end() ? -1 : l->second;
}

void loadDefault(GLint location, const EsUniformNote& note)
{
    const GLsizei n = static_cast<GLsizei>(note.values.size());
    if (note.type.find("vec") != std::string::npos && note.type[0] != 'i' && note.type[0] != 'u' &&
        note.type[0] != 'b') {
        std::array<GLfloat, 4> f{};
        for (GLsizei i = 0; i < n && i < 4; ++i)
            f[i] = static_cast<GLfloat>(note.values[i]);
        switch (n) {
        case 2: emscripten_glUniform2fv(location, 1, f.data()); break;
        case 3: emscripten_glUniform3fv(location, 1, f.data()); break;
        case 4: emscripten_glUniform4fv(location, 1, f.data()); break;
        default: break;
        }
    } else if (note.type == "float") {
        const GLfloat f = static_cast<GLfloat>(note.values[0]);
        emscripten_glUniform1fv(location, 1, &f);
    } else {
        std::array<GLint, 4> v{};
        for (GLsizei i = 0; i < n && i < 4; ++i)
            v[i] = static_cast<GLint>(note.values[i]);
        switch (n) {
        case 1: emscripten_glUniform1iv(location, 1, v.data()); break;
        case 2: emscripten_glUniform2iv(location, 1, v.data()); break;
        case 3: emscripten_glUniform3iv(location, 1, v.data()); break;
        case 4: emscripten_glUniform4iv(location, 1, v.data()); break;
        default: break;
        }
    }
}

void shaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length)
{
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += length && length[i] >= 0 ? std::string(string[i], static_cast<size_t>(length[i])) : string[i];
    shaderNotes[shader] = readUniformNotes(text);
    emscripten_glShaderSource(shader, count, string, length);
}

void attachShader(GLuint program, GLuint shader)
{
    attachedShaders[program].push_back(shader);
    emscripten_glAttachShader(program, shader);
}

void linkProgram(GLuint program)
{
    emscripten_glLinkProgram(program);
    GLint linked = GL_FALSE;
    emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ProgramUniforms& uniforms = programUniforms[program];
    uniforms = {};
    if (linked != GL_TRUE)
        return;
    emscripten_glUseProgram(program);
    for (GLuint shader : attachedShaders[program]) {
        for (const EsUniformNote& note : shaderNotes[shader]) {
            const GLint location = emscripten_glGetUniformLocation(program, note.name.c_str());
            if (location < 0)
                continue;  // declared but not used
            if (note.isBinding) {
                emscripten_glUniform1i(location, note.number);
                continue;
            }
            uniforms.webglLocation[note.number] = location;
            uniforms.declared[note.name] = note.number;
            if (!note.values.empty())
                loadDefault(location, note);
        }
    }
    emscripten_glUseProgram(currentProgram);
}

void useProgram(GLuint program)
{
    currentProgram = program;
    emscripten_glUseProgram(program);
}

void deleteProgram(GLuint program)
{
    programUniforms.erase(program);
    attachedShaders.erase(program);
    emscripten_glDeleteProgram(program);
}

GLint getUniformLocation(GLuint program, const GLchar* name)
{
    auto p = programUniforms.find(program);
    if (p == programUniforms.end())
        return -1;
    auto d = p->second.declared.find(name);
    return d == p->second.declared.end() ? -1 : d->second;
}

// Every glUniform* entry, speaking desktop locations.
template <auto Real, typename... Args>
void translated(GLint location, Args... args)
{
    const GLint l = webglLocation(location);
    if (l >= 0)
        Real(l, args...);
}

// ---- Texture sizes, which WebGL2 cannot be asked for -----------------------

struct TextureLevel0 {
    GLint width = 0;
    GLint height = 0;
    GLint format = 0;
};
std::unordered_map<GLuint, TextureLevel0> textureSizes;

GLuint boundTexture2D()
{
    GLint t = 0;
    emscripten_glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
    return static_cast<GLuint>(t);
}

GLuint copyFramebuffers[2] = {0, 0};  // copyImageSubData's pair, made on first use

// A copy of level 0 of a colour texture, as a blit between two framebuffers
// of this module's own; the caller's framebuffers are bound again after it.
void copyImageSubData(GLuint src, GLenum, GLint srcLevel, GLint srcX, GLint srcY, GLint, GLuint dst,
                                  GLenum, GLint dstLevel, GLint dstX, GLint dstY, GLint, GLsizei width,
                                  GLsizei height, GLsizei)
{
    GLuint* framebuffers = copyFramebuffers;
    if (framebuffers[0] == 0)
        emscripten_glGenFramebuffers(2, framebuffers);
    GLint savedRead = 0, savedDraw = 0;
    emscripten_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);
    emscripten_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw);
    emscripten_glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    emscripten_glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src, srcLevel);
    emscripten_glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    emscripten_glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst, dstLevel);
    emscripten_glBlitFramebuffer(srcX, srcY, srcX + width, srcY + height, dstX, dstY, dstX + width, dstY + height,
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detach, so that neither texture stays attached where WebGL would see
    // a feedback loop later.
    emscripten_glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    emscripten_glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    emscripten_glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead));
    emscripten_glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw));
}

// ---- Matrix stack and colour for the text ----------------------------------

using Matrix = std::array<float, 16>;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
std::vector<Matrix> modelView = {kIdentity};
std::array<float, 4> colour = {1, 1, 1, 1};

}  // namespace

// The desktop names the operators call directly.
extern "C" {

void glEnable(GLenum cap)
{
    if (cap != GL_TEXTURE_2D)  // fixed-function texturing: no such thing here
        emscripten_glEnable(cap);
}

void glDisable(GLenum cap)
{
    if (cap != GL_TEXTURE_2D)
        emscripten_glDisable(cap);
}

void glGetIntegerv(GLenum pname, GLint* data)
{
    if (pname == GL_CONTEXT_PROFILE_MASK) {
        *data = GL_CONTEXT_CORE_PROFILE_BIT;  // WebGL2 is core-like: no fixed function
        return;
    }
    emscripten_glGetIntegerv(pname, data);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    if (target == GL_TEXTURE_2D && level == 0)
        textureSizes[boundTexture2D()] = {width, height, internalformat};
    emscripten_glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}

void glDeleteTextures(GLsizei n, const GLuint* textures)
{
    for (GLsizei i = 0; i < n; ++i)
        textureSizes.erase(textures[i]);
    emscripten_glDeleteTextures(n, textures);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params)
{
    auto t = textureSizes.find(boundTexture2D());
    if (target != GL_TEXTURE_2D || level != 0 || t == textureSizes.end())
        return;  // as a rejected query: the value stays untouched
    switch (pname) {
    case GL_TEXTURE_WIDTH: *params = t->second.width; break;
    case GL_TEXTURE_HEIGHT: *params = t->second.height; break;
    case GL_TEXTURE_INTERNAL_FORMAT: *params = t->second.format; break;
    default: break;
    }
}

// The mip range of a texture is left at WebGL's default (all levels). The
// desktop pyramid narrows it around each level it draws so that the level
// being written is never sampled; WebGL2 instead calls a framebuffer whose
// attached level lies outside that range incomplete, and the browser's
// OpenGL ES layer rebuilds a texture's storage whenever its base level
// changes (about 16 times per pyramid per frame). The pyramid reads one
// texture of its pair while writing the other, and samples explicit levels,
// so the pictures are the same without the narrowing.
//
// Trilinear minification becomes bilinear within the nearest level. The show
// samples its mipmapped textures (the pyramids) at whole-number levels:
// textureLod with an int level in the pyramid and the bloom composite, and
// the composite's plain texture() of the pyramid drawn at the size of the
// picture it goes into (the page's targets take the canvas's letterbox; the
// test hook's 480x202 picture of 1920x810 targets reads level 2 where
// trilinear would mix in 0.4 % of level 3). At a whole-number level both
// filters read the same texels with the same weights, but SwiftShader reads
// the second level anyway: the pyramids took a third longer with it.
void glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (pname == GL_TEXTURE_BASE_LEVEL || pname == GL_TEXTURE_MAX_LEVEL)
        return;
    if (pname == GL_TEXTURE_MIN_FILTER && param == GL_LINEAR_MIPMAP_LINEAR)
        param = GL_LINEAR_MIPMAP_NEAREST;
    emscripten_glTexParameteri(target, pname, param);
}

void glClearDepth(GLclampd depth)
{
    emscripten_glClearDepthf(static_cast<GLfloat>(depth));
}

void glPushMatrix()
{
    modelView.push_back(modelView.back());
}

void glPopMatrix()
{
    if (modelView.size() > 1)
        modelView.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix& m = modelView.back();
    for (int r = 0; r < 4; ++r)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix& m = modelView.back();
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    colour = {r, g, b, a};
}

}  // extern "C"

const float* webGlModelView()
{
    return modelView.back().data();
}

const float* webGlCurrentColour()
{
    return colour.data();
}

GlDriverInfo readCurrentGlDriverInfo()
{
    // No parallel compilation, no profile: the programs compile one by one.
    GlDriverInfo info;
    info.major = 2;
    info.versionText = "WebGL 2.0";
    return info;
}

bool loadWebGlEntryTable(std::string* error)
{
    // A restored context has none of the objects this module knew, and
    // its extensions are to be asked for again.
    shaderNotes.clear();
    attachedShaders.clear();
    programUniforms.clear();
    currentProgram = 0;
    textureSizes.clear();
    copyFramebuffers[0] = copyFramebuffers[1] = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    for (const char* extension : {"EXT_color_buffer_float", "OES_texture_float_linear"}) {
        if (!emscripten_webgl_enable_extension(context, extension)) {
            *error = std::string("WebGL2 without ") + extension + " (float render targets)";
            return false;
        }
    }
    auto** slots = reinterpret_cast<void**>(&gl);
    for (size_t i = 0; i < glEntryNames.size(); ++i)
        slots[i] = emscripten_webgl_get_proc_address(glEntryNames[i]);

    gl.glShaderSource = shaderSource;
    gl.glAttachShader = attachShader;
    gl.glLinkProgram = linkProgram;
    gl.glUseProgram = useProgram;
    gl.glDeleteProgram = deleteProgram;
    gl.glGetUniformLocation = getUniformLocation;
    gl.glCopyImageSubData = copyImageSubData;
    gl.glUniform1i = translated<emscripten_glUniform1i, GLint>;
    gl.glUniform1iv = translated<emscripten_glUniform1iv, GLsizei, const GLint*>;
    gl.glUniform2iv = translated<emscripten_glUniform2iv, GLsizei, const GLint*>;
    gl.glUniform3iv = translated<emscripten_glUniform3iv, GLsizei, const GLint*>;
    gl.glUniform4iv = translated<emscripten_glUniform4iv, GLsizei, const GLint*>;
    gl.glUniform1fv = translated<emscripten_glUniform1fv, GLsizei, const GLfloat*>;
    gl.glUniform2fv = translated<emscripten_glUniform2fv, GLsizei, const GLfloat*>;
    gl.glUniform3fv = translated<emscripten_glUniform3fv, GLsizei, const GLfloat*>;
    gl.glUniform4fv = translated<emscripten_glUniform4fv, GLsizei, const GLfloat*>;
    // The rest of the glUniform* family goes through the same translation.
    gl.glUniform1f = [](GLint l, GLfloat a) { gl.glUniform1fv(l, 1, &a); };
    gl.glUniform2f = [](GLint l, GLfloat a, GLfloat b) { const GLfloat v[] = {a, b}; gl.glUniform2fv(l, 1, v); };
    gl.glUniform3f = [](GLint l, GLfloat a, GLfloat b, GLfloat c) {
        const GLfloat v[] = {a, b, c};
        gl.glUniform3fv(l, 1, v);
    };
    gl.glUniform4f = [](GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
        const GLfloat v[] = {a, b, c, d};
        gl.glUniform4fv(l, 1, v);
    };
    gl.glUniform2i = [](GLint l, GLint a, GLint b) { const GLint v[] = {a, b}; gl.glUniform2iv(l, 1, v); };
    gl.glUniform3i = [](GLint l, GLint a, GLint b, GLint c) { const GLint v[] = {a, b, c}; gl.glUniform3iv(l, 1, v); };
    gl.glUniform4i = [](GLint l, GLint a, GLint b, GLint c, GLint d) {
        const GLint v[] = {a, b, c, d};
        gl.glUniform4iv(l, 1, v);
    };
    // Unsigned and matrix uniforms: no built-in program of the show has any.
    gl.glUniform1ui = nullptr;
    gl.glUniform1uiv = nullptr;
    gl.glUniform2ui = nullptr;
    gl.glUniform2uiv = nullptr;
    gl.glUniform3ui = nullptr;
    gl.glUniform3uiv = nullptr;
    gl.glUniform4ui = nullptr;
    gl.glUniform4uiv = nullptr;
    gl.glUniformMatrix3fv = nullptr;
    gl.glUniformMatrix4fv = nullptr;
    return true;
}
