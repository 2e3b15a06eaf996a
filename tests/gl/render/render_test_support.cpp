/*
 * Gives the render tests one shared offscreen GL context and the helpers to make and read
 * textures, compile programs and record GL calls. A gtest environment opens the context before the
 * first test and closes it after the last. To record, entries of the global table gl are swapped
 * for functions that note the call in a list and pass it on to the real entry, so rendering goes
 * on as usual. The list and the table of real entries are shared by the whole file, so only one
 * recorder may be alive at a time.
 */
#include "render_test_support.h"

#include "render/programs.h"
#include "shaders/shader_sources.h"

namespace rendertest {

namespace {

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        gl_ = openOffscreenGl(kScreenSize, kScreenSize, &error);
        ASSERT_TRUE(gl_) << error;
    }
    void TearDown() override
    {
        // The programs go first, since deleting GL objects needs the context that the next line
        // closes.
        releasePrograms();
        gl_.reset();
    }
    std::unique_ptr<OffscreenGl> gl_;
};

// Registered while statics are initialised, before the tests run. gtest owns the environment and
// deletes it, so this pointer must not be deleted.
GlEnvironment* environment =
    static_cast<GlEnvironment*>(::testing::AddGlobalTestEnvironment(new GlEnvironment));

std::vector<GlCall> recorded;
GlEntryTable real{};

void APIENTRY recUniform1fv(GLint loc, GLsizei n, const GLfloat* v)
{
    // The floats are copied, so the record stays valid after the caller's array changes or goes
    // away.
    recorded.push_back({"glUniform1fv", loc, {v, v + 1}, {}});
    real.glUniform1fv(loc, n, v);
}
void APIENTRY recUniform2fv(GLint loc, GLsizei n, const GLfloat* v)
{
    recorded.push_back({"glUniform2fv", loc, {v, v + 2}, {}});
    real.glUniform2fv(loc, n, v);
}
void APIENTRY recUniform3fv(GLint loc, GLsizei n, const GLfloat* v)
{
    recorded.push_back({"glUniform3fv", loc, {v, v + 3}, {}});
    real.glUniform3fv(loc, n, v);
}
void APIENTRY recUniform4fv(GLint loc, GLsizei n, const GLfloat* v)
{
    recorded.push_back({"glUniform4fv", loc, {v, v + 4}, {}});
    real.glUniform4fv(loc, n, v);
}
void APIENTRY recUniform1i(GLint loc, GLint v)
{
    recorded.push_back({"glUniform1i", loc, {}, {v}});
    real.glUniform1i(loc, v);
}
void APIENTRY recUniform2f(GLint loc, GLfloat x, GLfloat y)
{
    recorded.push_back({"glUniform2f", loc, {x, y}, {}});
    real.glUniform2f(loc, x, y);
}
void APIENTRY recActiveTexture(GLenum unit)
{
    // Stored relative to GL_TEXTURE0, so GL_TEXTURE0 + 4 is recorded as 4 and compares directly
    // with a shader's binding number.
    recorded.push_back({"glActiveTexture", static_cast<int32_t>(unit - GL_TEXTURE0), {}, {}});
    real.glActiveTexture(unit);
}
void APIENTRY recBindImageTexture(GLuint unit, GLuint texture, GLint level, GLboolean layered, GLint layer,
                                  GLenum access, GLenum format)
{
    // The location field carries the unit and the only int is the texture name; level, layer,
    // access and format are passed on but not recorded.
    recorded.push_back({"glBindImageTexture", static_cast<int32_t>(unit), {}, {static_cast<int32_t>(texture)}});
    real.glBindImageTexture(unit, texture, level, layered, layer, access, format);
}
void APIENTRY recBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    recorded.push_back({"glBindBufferBase", static_cast<int32_t>(index), {}, {static_cast<int32_t>(buffer)}});
    real.glBindBufferBase(target, index, buffer);
}
void APIENTRY recUseProgram(GLuint program)
{
    // The 0 is a filler, as this call has no location; the program object's name is in the ints.
    recorded.push_back({"glUseProgram", 0, {}, {static_cast<int32_t>(program)}});
    real.glUseProgram(program);
}

}  // namespace

// Valid only while the environment is set up; before or after that there is no context to return.
OffscreenGl& context()
{
    return *environment->gl_;
}

// Makes one mip level per entry of levelFill, each in a single colour, so a test can tell which
// level was sampled. It needs at least one entry and leaves the texture bound on the active unit.
GLuint makeTexture(int width, int height, const std::vector<Rgba>& levelFill)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    int w = width, h = height;
    for (size_t level = 0; level < levelFill.size(); ++level) {
        const Rgba c = levelFill[level];
        std::vector<float> data(static_cast<size_t>(w) * h * 4);
        for (size_t p = 0; p < data.size(); p += 4) {
            data[p] = c.r;
            data[p + 1] = c.g;
            data[p + 2] = c.b;
            data[p + 3] = c.a;
        }
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT,
                     data.data());
        // Sizes follow GL's mip rule and stop at 1: 8x2, then 4x1, then 2x1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // Ends the chain at the last level supplied, 2 for three fills. Without it GL would expect
    // levels down to 1x1 and treat a shorter chain as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelFill.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    levelFill.size() > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

void deleteTexture(GLuint name)
{
    glDeleteTextures(1, &name);
}

// Returns four floats per pixel, bottom row first. It switches to unit 0 and leaves the texture
// bound there; width and height may be null.
std::vector<float> readTexture(GLuint texture, int level, int* width, int* height)
{
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<float> data(static_cast<size_t>(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, data.data());
    if (width)
        *width = w;
    if (height)
        *height = h;
    return data;
}

ShaderSourceLookup lookupWith(std::map<std::string, std::string> overrides)
{
    // The lookup hands out pointers into these strings. Sharing the map keeps them valid as long
    // as any copy of the lookup lives.
    auto texts = std::make_shared<std::map<std::string, std::string>>(std::move(overrides));
    return [texts](std::string_view file) -> const char* {
        auto it = texts->find(std::string(file));
        if (it != texts->end())
            return it->second.c_str();
        return assembledShaderSource(file);
    };
}

void compile(NodeGraph& graph, std::initializer_list<int> programs, const ShaderSourceLookup& lookup)
{
    for (int p : programs) {
        bool missing = false;
        // A failed ASSERT returns from this function only: later programs stay uncompiled, and the
        // caller carries on with the failure recorded.
        ASSERT_TRUE(compileProgram(p, lookup, &missing)) << "program " << p;
        ASSERT_FALSE(missing) << "program " << p << " has no source";
        collectUniformLocations(graph, p);
    }
}

CallRecorder::CallRecorder() : saved_(gl)
{
    // Has to run before the entries below are replaced. A second recorder made now would take the
    // recording functions for the real ones, and they would call themselves without end.
    real = gl;
    recorded.clear();
    // Only the entries replaced here are recorded; other GL calls, such as glBindTexture, leave no
    // trace in the list.
    gl.glUniform1fv = recUniform1fv;
    gl.glUniform2fv = recUniform2fv;
    gl.glUniform3fv = recUniform3fv;
    gl.glUniform4fv = recUniform4fv;
    gl.glUniform1i = recUniform1i;
    gl.glUniform2f = recUniform2f;
    gl.glActiveTexture = recActiveTexture;
    gl.glBindImageTexture = recBindImageTexture;
    gl.glBindBufferBase = recBindBufferBase;
    gl.glUseProgram = recUseProgram;
}

CallRecorder::~CallRecorder()
{
    // Puts the whole table back, so any other change made to gl during the recording is undone as
    // well.
    gl = saved_;
    recorded.clear();
}

const std::vector<GlCall>& CallRecorder::calls() const
{
    return recorded;
}

// Returns copies in call order, which stay valid after clear() or the end of the recorder.
std::vector<GlCall> CallRecorder::named(const std::string& name) const
{
    std::vector<GlCall> out;
    for (const GlCall& c : recorded)
        if (c.name == name)
            out.push_back(c);
    return out;
}

void CallRecorder::clear()
{
    recorded.clear();
}

// Texture bindings and compiled programs are left as they are.
void resetState()
{
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kScreenSize, kScreenSize);
    gl.glUseProgram(0);
    gl.glActiveTexture(GL_TEXTURE0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace rendertest
