// The built-in GLSL stage files, assembled with the shared prelude at build
// time and embedded in the binary. Texts are NUL-terminated, live for the
// whole process and are never modified. This module knows nothing of OpenGL:
// which program uses which file is the program table's business.
//
// Each assembled text is "#version 430", the prelude pieces (each after a
// "#line 1 K" directive, K its source-string number, see shader_assembly.h)
// and then the file's own lines after a "#line N 0" directive, so compiler
// messages "0:N" point at line N of shaders/<file>.
#pragma once

#include <span>
#include <string_view>

struct ShaderSource {
    const char* file;  // stage file name, e.g. "program33.frag"
    const char* text;  // assembled source
};

// Assembled text of a stage file such as "program33.frag", or nullptr if absent.
const char* assembledShaderSource(std::string_view file);

// Every stage file, sorted by file name.
std::span<const ShaderSource> allShaderSources();
