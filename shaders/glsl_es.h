// GLSL ES 3.00 (WebGL2) text of an assembled desktop stage, line for line.
//
// The desktop sources give every uniform an explicit location, every sampler
// an explicit binding and many uniforms a default value; GLSL ES 3.00 allows
// none of the three. toGlslEs() turns
//     layout(location = 202) uniform float bloom_amount = 0.1;
//     layout(binding = 0) uniform sampler2D in_raw;
// into
//     uniform float bloom_amount; // vx-location 202 0.1
//     uniform sampler2D in_raw; // vx-binding 0
// so that the program's host can map the desktop locations onto the ones
// WebGL hands out, load the defaults and point the samplers at their units
// after linking (readUniformNotes). The "#version 430" line becomes
// "#version 300 es" plus high-precision defaults, and a "#line 2 0" keeps
// compiler messages on the file's own lines. Everything else is left as it
// is: the shared sources are written in the common subset of both dialects.
//
// Text only: no files, no GL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EsConversion {
    bool ok = false;
    std::string text;   // the GLSL ES text when ok
    std::string error;  // "<file>:<line>: <what>" when not ok
};

// Vertex and fragment stages only; fails on any other stage, on a first line
// other than "#version 430", on a uniform block or image/buffer binding, and
// on a default value that is not a number or a constructor of numbers.
EsConversion toGlslEs(std::string_view file, std::string_view assembled);

// What one annotated declaration of a GLSL ES text says.
struct EsUniformNote {
    std::string name;
    std::string type;             // "float", "vec3", "int", "sampler2D", ...
    bool isBinding = false;       // a sampler's unit rather than a location
    int number = 0;               // desktop location, or texture unit
    std::vector<double> values;   // default components (empty: none)
};

// The annotations of a text written by toGlslEs, in source order.
std::vector<EsUniformNote> readUniformNotes(std::string_view esText);
