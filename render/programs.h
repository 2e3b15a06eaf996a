// Compilation of the 42 built-in programs and what the operators ask of them:
// the GL program object of a program number, and whether a location is among
// its active uniforms (the lists live in NodeGraph::programUniforms).
// Compiled objects are process-wide and are deleted by releasePrograms(),
// which must run while the context that made them is current
// (ProgramsReleaser does it on scope exit). Main thread, context current.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "graph/node_graph.h"
#include "platform/gl_entry.h"

// The assembled text of a stage file, or null when that file is not available.
using ShaderSourceLookup = std::function<const char*(std::string_view file)>;

// The lookup of the built-in sources (the shader library).
const char* builtInShaderSource(std::string_view file);

// Compiles and links the programs, collects each program's active uniform
// locations into graph.programUniforms, and calls afterEach(i) after program
// i (the progress bar), in index order. Where the driver offers parallel
// compilation (GL_KHR_/GL_ARB_parallel_shader_compile) all programs are
// submitted first and then waited for one by one in index order; setting
// VANTORIX_SERIAL_COMPILE=1 compiles and waits for each in turn instead. A program with a stage whose source is
// not available is skipped (object 0, empty uniform list) and noted once on
// stderr. A stage that fails to compile or a program that fails to link is
// reported on stderr with the program number, the stage file and the driver's
// log; the remaining programs are still compiled and the result is false.
bool compileAllPrograms(NodeGraph& graph, const std::function<void(int)>& afterEach);
bool compileAllPrograms(NodeGraph& graph, const std::function<void(int)>& afterEach,
                        const ShaderSourceLookup& lookup);

// Compiles and links program `index` from `lookup`. Returns false on a
// compile or link failure (reported on stderr); a missing source leaves the
// program at 0 and sets *missing (when given).
bool compileProgram(int index, const ShaderSourceLookup& lookup, bool* missing = nullptr);

// Compiles program `index` again from `lookup` (live reload). When it links
// it takes the old one's place; otherwise the old one stays in use and
// *report gets the failure, "GL: program N: ..." and the driver's log (not
// printed: the caller says it once). The caller collects the uniform
// locations again. Logs name the stage and prelude files of their places.
bool recompileProgram(int index, const ShaderSourceLookup& lookup, std::string* report);

// Rebuilds program `index`'s list of active uniform locations in
// graph.programUniforms (locations above 0 only), creating the lists up to
// `index` as needed. A program that is not compiled gets an empty list.
void collectUniformLocations(NodeGraph& graph, int index);

// Calls `visit` with the name, array size, GL type and location of each
// active uniform of a linked program, in the driver's order.
void forEachActiveUniform(GLuint program,
                          const std::function<void(const char* name, GLint size, GLenum type, GLint location)>& visit);

// The GL program of program number `index`; 0 when it is not compiled or the
// number is outside 0..41.
GLuint programObject(int index);

// True when `location` is among program `index`'s active uniform locations.
bool programHasUniform(const NodeGraph& graph, int index, int32_t location);

// Deletes every compiled program and its shaders and forgets them, and the
// fullscreen draw's vertex array object if one was made.
void releasePrograms();

struct ProgramsReleaser {
    ProgramsReleaser() = default;
    ~ProgramsReleaser() { releasePrograms(); }
    ProgramsReleaser(const ProgramsReleaser&) = delete;
    ProgramsReleaser& operator=(const ProgramsReleaser&) = delete;
};
