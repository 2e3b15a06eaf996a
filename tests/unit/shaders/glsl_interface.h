// Shared pieces of the program-interface tests: a small reader for the GLSL
// declarations that carry a layout (uniforms, with memory qualifiers and
// arrays; stage inputs and outputs; shader-storage blocks) and for constant
// initializers, the expected-interface records, and the uniform families
// that several programs declare alike. It is no GLSL front end: it reads the
// declaration shapes the shader sources use, and nothing else.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glsltest {

using Values = std::vector<float>;

// ---- Parsing the declarations ---------------------------------------------------------------

struct Declaration {
    std::string storage;  // uniform, in, out, buffer
    std::string type;     // for a buffer block: "buffer"
    std::string name;
    int location = -1;
    int binding = -1;
    std::string initializer;  // whitespace removed; empty: none
};

std::string stripComments(const std::string& text);
std::string withoutSpaces(const std::string& text);

// The number after `key =` in a layout qualifier list, or -1.
int layoutValue(const std::string& qualifiers, const char* key);

// Declarations with a layout, in source order, then the buffer blocks.
std::vector<Declaration> parseDeclarations(const std::string& source);

// 1 to 4 for float and vecN, 0 for any other type.
int floatComponents(const std::string& type);

// Values of a constant initializer such as "0.5", "vec3(1.0)",
// "ivec2(1024, 1024)" or "vec4(1.0, 0.0, 1.0, 1.0)"; an empty initializer
// means zeros, one value fills every component. nullopt if it is not of that
// shape or has another number of values.
std::optional<Values> initializerValues(const std::string& initializer, size_t components);

// Texture, image and buffer units are counted apart.
enum class Kind { Texture, Image, Buffer };
Kind resourceKind(const Declaration& d);

// ---- The expected interfaces ----------------------------------------------------------------

// A uniform group of the program table: a float uniform of 1 to 4 components.
struct Group {
    int location;
    int components;
    const char* name;
    Values defaultValue;
};

struct Resource {
    int unit;
    const char* name;
    const char* type;           // sampler or image type; buffer blocks use "buffer"
    bool inBindingList = true;  // false: declared, but no node parameter reaches it
};
Kind resourceKind(const Resource& r);

struct Output {
    int location;
    const char* name;
};

// The units of the resources that the binding list serves, in order.
std::vector<int> bindingList(const std::vector<Resource>& resources);

// Checks the declaration of a group's uniform: name, component count, default.
void expectDeclaresGroup(const Declaration& d, const Group& g);

// Checks that the `out` declarations are exactly the outputs, each a vec4.
void expectOutputs(const std::vector<Declaration>& decls, const std::vector<Output>& outputs);

// The locations the operators set themselves: location -> (type, name).
const std::map<int, std::pair<std::string, std::string>>& reservedLocations();

// ---- Shared uniform families ----------------------------------------------------------------

std::vector<Group> operator+(std::vector<Group> a, const std::vector<Group>& b);

std::vector<Group> camera(int fovLocation = 4);
std::vector<Group> sun(bool withSize = true);
std::vector<Group> sky();
std::vector<Group> nebula();

// The roughness cube maps of the light probe on units 10 to 20, outside the
// binding list.
std::vector<Resource> lightProbes();

} // namespace glsltest
