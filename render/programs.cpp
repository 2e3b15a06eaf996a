#include "render/programs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl_context.h"
#include "render/fullscreen.h"
#include "render/program_table.h"
#include "shaders/shader_assembly.h"
#include "shaders/shader_sources.h"

namespace {

struct CompiledProgram {
    GLuint program = 0;
    std::vector<GLuint> shaders;
};

std::array<CompiledProgram, kProgramCount> compiled;

const char* stageName(GLenum type)
{
    switch (type) {
    case GL_VERTEX_SHADER: return "vertex";
    case GL_TESS_CONTROL_SHADER: return "tessellation control";
    case GL_TESS_EVALUATION_SHADER: return "tessellation evaluation";
    case GL_GEOMETRY_SHADER: return "geometry";
    case GL_FRAGMENT_SHADER: return "fragment";
    case GL_COMPUTE_SHADER: return "compute";
    default: return "unknown";
    }
}

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    while (!log.empty() && log.back() == '\n')
        log.pop_back();
    return log;
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    gl.glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

void releaseProgram(CompiledProgram& p)
{
    for (GLuint s : p.shaders)
        gl.glDeleteShader(s);
    p.shaders.clear();
    if (p.program != 0)
        gl.glDeleteProgram(p.program);
    p.program = 0;
}

// "0-16, 19, 21-27" for the sorted program numbers.
std::string rangeList(const std::vector<int>& numbers)
{
    std::string out;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(numbers[i]);
        if (j > i) {
            out += '-';
            out += std::to_string(numbers[j]);
        }
        i = j + 1;
    }
    return out;
}

// Creates program `index`'s shaders and program object and submits their
// compiles and the link without asking for any status, so that a driver
// with parallel compilation can work on them in the background. A missing
// source leaves the slot empty and sets *missing.
void submitProgram(int index, const ShaderSourceLookup& lookup, bool* missing)
{
    CompiledProgram& slot = compiled[index];
    releaseProgram(slot);
    *missing = false;

    auto stages = shaderProgramTable.programStages(index);
    std::vector<const char*> sources;
    for (const StageEntry& stage : stages) {
        const char* text = lookup ? lookup(stage.file) : nullptr;
        if (!text) {
            *missing = true;
            return;
        }
        sources.push_back(text);
    }

    slot.program = gl.glCreateProgram();
    for (size_t s = 0; s < stages.size(); ++s) {
        GLuint shader = gl.glCreateShader(stages[s].type);
        gl.glShaderSource(shader, 1, &sources[s], nullptr);
        gl.glCompileShader(shader);
        gl.glAttachShader(slot.program, shader);
        slot.shaders.push_back(shader);
    }
    // Linking a program with a shader that failed to compile just fails;
    // finishProgram reports the compile logs instead of the link log then.
    gl.glLinkProgram(slot.program);
}

// Waits for the submitted program `index` (the status queries block until
// the driver is done), reports failures (on stderr, and in *report when
// given) and empties the slot of a failed program. True for a linked program
// or an empty slot.
bool finishProgram(int index, std::string* report = nullptr)
{
    CompiledProgram& slot = compiled[index];
    if (slot.program == 0)
        return true;
    auto stages = shaderProgramTable.programStages(index);
    bool ok = true;
    for (size_t s = 0; s < slot.shaders.size(); ++s) {
        GLint status = GL_FALSE;
        gl.glGetShaderiv(slot.shaders[s], GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE) {
            const std::string message = "GL: program " + std::to_string(index) + ": the " +
                                        stageName(stages[s].type) + " stage " + stages[s].file +
                                        " does not compile:\n" + nameLogPlaces(shaderLog(slot.shaders[s]), stages[s].file);
            // A caller that takes the report prints it itself: once.
            if (!report)
                std::fprintf(stderr, "%s\n", message.c_str());
            else if (ok)
                *report = message;
            ok = false;
        }
    }
    if (!ok) {
        releaseProgram(slot);
        return false;
    }
    GLint status = GL_FALSE;
    gl.glGetProgramiv(slot.program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        const std::string message = "GL: program " + std::to_string(index) + " (" + stages.back().file +
                                    ") does not link:\n" + programLog(slot.program);
        if (report)
            *report = message;
        else
            std::fprintf(stderr, "%s\n", message.c_str());
        releaseProgram(slot);
        return false;
    }
    return true;
}

// Whether to submit every program before waiting for any: the driver must
// offer parallel compilation (GL_KHR_ or GL_ARB_parallel_shader_compile),
// whose default thread limit lets it use as many threads as it likes, and
// VANTORIX_SERIAL_COMPILE must not be set to 1 (kept for measuring).
bool useParallelCompile()
{
    if (const char* serial = std::getenv("VANTORIX_SERIAL_COMPILE"); serial && std::string(serial) == "1")
        return false;
    GlDriverInfo info = readCurrentGlDriverInfo();
    for (const std::string& e : info.extensions)
        if (e == "GL_KHR_parallel_shader_compile" || e == "GL_ARB_parallel_shader_compile")
            return true;
    return false;
}

// Polls the program's completion (which does not block) until the driver
// has finished compiling and linking it. A driver that refuses the query
// ends the wait; the status queries that follow block instead.
void waitForCompletion(GLuint program)
{
    for (;;) {
        GLint done = GL_FALSE;
        gl.glGetProgramiv(program, GL_COMPLETION_STATUS_KHR, &done);
        if (done == GL_TRUE || glGetError() != GL_NO_ERROR)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

}  // namespace

const char* builtInShaderSource(std::string_view file)
{
    return assembledShaderSource(file);
}

bool compileProgram(int index, const ShaderSourceLookup& lookup, bool* missing)
{
    bool absent = false;
    submitProgram(index, lookup, &absent);
    if (missing)
        *missing = absent;
    return absent || finishProgram(index);
}

bool recompileProgram(int index, const ShaderSourceLookup& lookup, std::string* report)
{
    if (index < 0 || index >= kProgramCount)
        return false;
    CompiledProgram previous = std::move(compiled[index]);
    compiled[index] = {};
    bool missing = false;
    submitProgram(index, lookup, &missing);
    std::string why = "GL: program " + std::to_string(index) + ": a stage source is missing";
    if (!missing && finishProgram(index, &why)) {
        releaseProgram(previous);
        return true;
    }
    releaseProgram(compiled[index]);
    compiled[index] = std::move(previous);
    if (report)
        *report = why;
    return false;
}

void collectUniformLocations(NodeGraph& graph, int index)
{
    auto& lists = graph.programUniforms;
    while (lists.count() <= static_cast<uint32_t>(index))
        lists.append(nullptr);
    if (!lists[index])
        lists[index] = new GrowableArray<int32_t>();
    GrowableArray<int32_t>& list = *lists[index];
    list.reset();

    GLuint program = programObject(index);
    if (program == 0)
        return;
    forEachActiveUniform(program, [&list](const char*, GLint, GLenum, GLint location) {
        if (location > 0)
            list.append(location);
    });
}

void forEachActiveUniform(GLuint program,
                          const std::function<void(const char* name, GLint size, GLenum type, GLint location)>& visit)
{
    GLint active = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    for (GLint u = 0; u < active; ++u) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, static_cast<GLuint>(u), sizeof name, nullptr, &size, &type, name);
        visit(name, size, type, gl.glGetUniformLocation(program, name));
    }
}

bool compileAllPrograms(NodeGraph& graph, const std::function<void(int)>& afterEach)
{
    return compileAllPrograms(graph, afterEach, builtInShaderSource);
}

bool compileAllPrograms(NodeGraph& graph, const std::function<void(int)>& afterEach,
                        const ShaderSourceLookup& lookup)
{
    // With parallel compilation every program is submitted first and then
    // waited for in index order, so the progress bar still steps 0, 1, 2...
    const bool parallel = useParallelCompile();
    std::array<bool, kProgramCount> missing{};
    if (parallel)
        for (int i = 0; i < kProgramCount; ++i)
            submitProgram(i, lookup, &missing[i]);

    bool ok = true;
    std::vector<int> skipped;
    for (int i = 0; i < kProgramCount; ++i) {
        if (parallel) {
            if (compiled[i].program != 0)
                waitForCompletion(compiled[i].program);
            if (!finishProgram(i))
                ok = false;
        } else if (!compileProgram(i, lookup, &missing[i])) {
            ok = false;
        }
        if (missing[i])
            skipped.push_back(i);
        if (programObject(i) != 0)
            gl.glUseProgram(programObject(i));
        collectUniformLocations(graph, i);
        if (afterEach)
            afterEach(i);
    }
    gl.glUseProgram(0);
    if (!skipped.empty())
        std::fprintf(stderr, "GL: no source yet for program%s %s; skipped\n",
                     skipped.size() == 1 ? "" : "s", rangeList(skipped).c_str());
    return ok;
}

GLuint programObject(int index)
{
    if (index < 0 || index >= kProgramCount)
        return 0;
    return compiled[index].program;
}

bool programHasUniform(const NodeGraph& graph, int index, int32_t location)
{
    if (index < 0 || static_cast<uint32_t>(index) >= graph.programUniforms.count())
        return false;
    const GrowableArray<int32_t>* list = graph.programUniforms[index];
    if (!list)
        return false;
    for (int32_t l : *list)
        if (l == location)
            return true;
    return false;
}

void releasePrograms()
{
    for (CompiledProgram& p : compiled)
        releaseProgram(p);
    releaseFullscreenState();
}
