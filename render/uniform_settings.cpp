/*
 * Turns NAME=VALUE strings into typed values for one linked program and uploads them later.
 * resolveUniformSettings looks a name up first among the active uniforms that GL reports, then
 * among declarations found by a text scan of the fragment source, and parses the value by the type
 * it found. The resolved values carry locations of that program, so applyUniformValues needs the
 * same program current, and a relink calls for resolving again. The first bad setting ends the
 * resolving.
 */
#include "render/uniform_settings.h"

#include "render/programs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

struct UniformType {
    const char* glsl;
    GLenum gl;
    bool integer;
    int components;
};

// Active uniforms are matched by the GL enum, source declarations by the GLSL spelling. A type
// without a row here, such as mat4 or sampler2D, ends up as a null type, which
// resolveUniformSettings refuses.
constexpr std::array<UniformType, 8> kSettableTypes = {{
    {"float", GL_FLOAT, false, 1},
    {"vec2", GL_FLOAT_VEC2, false, 2},
    {"vec3", GL_FLOAT_VEC3, false, 3},
    {"vec4", GL_FLOAT_VEC4, false, 4},
    {"int", GL_INT, true, 1},
    {"ivec2", GL_INT_VEC2, true, 2},
    {"ivec3", GL_INT_VEC3, true, 3},
    {"ivec4", GL_INT_VEC4, true, 4},
}};

// The pointer leads into the constexpr table, so a Declared can hold it and be copied without any
// ownership.
const UniformType* typeByGl(GLenum type)
{
    for (const UniformType& t : kSettableTypes)
        if (t.gl == type)
            return &t;
    return nullptr;
}

const UniformType* typeByGlsl(std::string_view name)
{
    for (const UniformType& t : kSettableTypes)
        if (name == t.glsl)
            return &t;
    return nullptr;
}

// One uniform from either lookup. Only activeUniforms fills in the location; a declaration read
// from source text keeps -1.
struct Declared {
    std::string name;
    GLint location = -1;
    const UniformType* type = nullptr;  // null: a type that cannot be set
    std::string typeName;
};

// The program's active uniforms, array names without their "[0]".
std::vector<Declared> activeUniforms(GLuint program)
{
    std::vector<Declared> out;
    forEachActiveUniform(program, [&out](const char* name, GLint size, GLenum type, GLint location) {
        Declared d;
        d.name = name;
        // GL reports an array as "weights[0]"; cutting the suffix lets a setting that says
        // "weights" find it and get the array message instead of "has no uniform".
        if (d.name.size() > 3 && d.name.compare(d.name.size() - 3, 3, "[0]") == 0)
            d.name.resize(d.name.size() - 3);
        d.location = location;
        // size counts array elements, not components: a vec4 has size 1. A longer array gets a
        // null type even if its element type is in the table.
        d.type = size == 1 ? typeByGl(type) : nullptr;
        if (d.type)
            d.typeName = d.type->glsl;
        else
            d.typeName = size == 1 ? "sampler, image or matrix" : "array";
        out.push_back(d);
    });
    return out;
}

// The settable uniforms a source declares, one per line
// ("layout(location = 205) uniform vec4 color2 = ...;").
std::vector<Declared> declaredUniforms(std::string_view source)
{
    // The name must be followed by '=' or ';', so an array's bracket or a block's brace keeps the
    // line from matching. Static, because building a regex is costly compared with using it.
    static const std::regex declaration(R"(\buniform\s+(\w+)\s+(\w+)\s*[=;])");
    std::vector<Declared> out;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        std::string line(source.substr(start, end - start));
        start = end + 1;
        // Cut before the search, so that a declaration that is commented out does not count as
        // one.
        if (size_t comment = line.find("//"); comment != std::string::npos)
            line.resize(comment);
        std::smatch m;
        // The plain find spares the regex on lines that cannot match.
        if (line.find("uniform") == std::string::npos || !std::regex_search(line, m, declaration))
            continue;
        Declared d;
        d.name = m[2];
        d.typeName = m[1];
        d.type = typeByGlsl(d.typeName);
        out.push_back(d);
    }
    return out;
}

std::string trim(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Splits "1, 0.5,2" into numbers; false on anything that is not a finite
// float (or, for integers, a whole number of int range).
bool parseNumbers(const std::string& text, bool integer, std::vector<float>* out)
{
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string token = trim(std::string_view(text).substr(start, comma == std::string::npos
                                                                          ? std::string::npos
                                                                          : comma - start));
        // Covers an empty text as well as "1,,2" and "1,": a comma always demands a number on both
        // sides.
        if (token.empty())
            return false;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would refuse a good number.
        errno = 0;
        char* end = nullptr;
        double v = std::strtod(token.c_str(), &end);
        // Also out of float range (1e99) counts as no number.
        if (*end != '\0' || errno == ERANGE || !std::isfinite(static_cast<float>(v)))
            return false;
        if (integer && (v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0))
            return false;
        out->push_back(static_cast<float>(v));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

}  // namespace

// *out is cleared at the start and, after a failure, holds the settings before the bad one. *notes
// is only appended to and may be null; error must be a valid pointer. A name given twice yields
// two entries, and the later one wins because they are uploaded in order.
bool resolveUniformSettings(int programNumber, GLuint program, std::string_view fragmentSource,
                            const std::vector<std::pair<std::string, std::string>>& settings,
                            std::vector<UniformValue>* out, std::vector<std::string>* notes, std::string* error)
{
    const std::string who = "program " + std::to_string(programNumber);
    const std::vector<Declared> active = activeUniforms(program);
    const std::vector<Declared> declared = declaredUniforms(fragmentSource);
    out->clear();

    for (const auto& [name, value] : settings) {
        const Declared* found = nullptr;
        bool read = true;
        for (const Declared& d : active)
            if (d.name == name)
                found = &d;
        // The linker drops uniforms that nothing reads, so a name absent from the active list may
        // still be declared. Falling back to the source tells that case from a misspelt name.
        if (!found) {
            read = false;
            for (const Declared& d : declared)
                if (d.name == name)
                    found = &d;
        }
        if (!found) {
            std::string known;
            size_t settable = 0;
            // The list of names comes from the fragment source and leaves out types that cannot be
            // set. With more than 12 of them it is omitted, which keeps the error to a readable
            // line.
            for (const Declared& d : declared)
                if (d.type) {
                    known += (settable++ ? ", " : "") + d.name;
                }
            *error = who + " has no uniform '" + name + "'";
            if (settable > 0 && settable <= 12)
                *error += " (it has " + known + ")";
            return false;
        }
        if (!found->type) {
            *error = "uniform '" + name + "' of " + who + " is a " + found->typeName + " and cannot be set";
            return false;
        }
        std::vector<float> numbers;
        const int n = found->type->components;
        // The count must match exactly: a vec3 given "1, 0.5" parses to 2 numbers and fails, and a
        // single number is not spread over the components.
        if (!parseNumbers(value, found->type->integer, &numbers) || static_cast<int>(numbers.size()) != n) {
            *error = "uniform '" + name + "' of " + who + " is a" + (found->type->integer ? "n " : " ") +
                     found->typeName + " and needs " +
                     (n == 1 ? std::string("one ") : std::to_string(n) + " comma-separated ") +
                     (found->type->integer ? "whole number" : "number") + (n == 1 ? "" : "s") + ", got '" +
                     value + "'";
            return false;
        }
        UniformValue v;
        v.name = name;
        // -1 marks a value to be checked and noted but not sent; applyUniformValues skips it.
        v.location = read ? found->location : -1;
        v.integer = found->type->integer;
        v.components = n;
        for (int k = 0; k < n; ++k)
            v.values[k] = numbers[k];
        if (!read && notes)
            notes->push_back(who + " does not read its uniform '" + name + "'; setting it changes nothing");
        out->push_back(v);
    }
    return true;
}

void applyUniformValues(const std::vector<UniformValue>& values)
{
    for (const UniformValue& v : values) {
        if (v.location < 0)
            continue;
        // Values are kept as floats for both kinds, but GL wants the iv calls for int and ivecN,
        // so they are converted here. parseNumbers has already refused fractions.
        if (v.integer) {
            std::array<GLint, 4> ints{};
            for (int k = 0; k < v.components; ++k)
                ints[k] = static_cast<GLint>(v.values[k]);
            // The 1 passed to each call is the number of vectors, not of components; the component
            // count is in the function's name.
            switch (v.components) {
            case 1: gl.glUniform1iv(v.location, 1, ints.data()); break;
            case 2: gl.glUniform2iv(v.location, 1, ints.data()); break;
            case 3: gl.glUniform3iv(v.location, 1, ints.data()); break;
            default: gl.glUniform4iv(v.location, 1, ints.data()); break;
            }
            continue;
        }
        switch (v.components) {
        case 1: gl.glUniform1fv(v.location, 1, v.values.data()); break;
        case 2: gl.glUniform2fv(v.location, 1, v.values.data()); break;
        case 3: gl.glUniform3fv(v.location, 1, v.values.data()); break;
        default: gl.glUniform4fv(v.location, 1, v.values.data()); break;
        }
    }
}
