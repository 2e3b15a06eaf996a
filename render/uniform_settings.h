// NAME=VALUE settings for one linked program, checked against what the
// program declares: NAME must be a float, vecN, int or ivecN uniform of the
// program and VALUE as many comma-separated numbers as that type has
// components. A uniform that the source declares but the linked program
// does not read is accepted (and noted), since setting it changes nothing.
// Does not draw or bind anything; that is render/library_draw's job.
// Main thread, context current.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gl_entry.h"

struct UniformValue {
    std::string name;
    GLint location = -1;  // -1: declared but not read by the linked program
    bool integer = false;
    int components = 0;   // 1 to 4
    std::array<float, 4> values{};
};

// Resolves `settings` in order for the linked `program` whose fragment stage
// is `fragmentSource`. On failure returns false with one line in *error
// (no tag), e.g. "program 30 has no uniform 'Z' (it has X, Y)". Uniforms
// that are declared but not read get a line in *notes.
bool resolveUniformSettings(int programNumber, GLuint program, std::string_view fragmentSource,
                            const std::vector<std::pair<std::string, std::string>>& settings,
                            std::vector<UniformValue>* out, std::vector<std::string>* notes, std::string* error);

// Sends each value that the program reads (location >= 0) to the current
// program.
void applyUniformValues(const std::vector<UniformValue>& values);
