// Shared pieces of the render gl tests: one offscreen context for the whole
// executable, nodes wired by hand, float textures made and read back, and a
// seam on the entry table that records uniform and binding calls.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "platform/gl_context.h"
#include "render/programs.h"

namespace rendertest {

// The context every test draws with; its default framebuffer is 256 x 256.
inline constexpr int kScreenSize = 256;
OffscreenGl& context();

// One input of a hand-wired node: a constant of a type, or a link.
struct In {
    ParamType type;
    uint32_t value;
    int32_t source = -1;  // node index, or -1 (unlinked); kScreenSource for the screen
};
inline In f(float v) { return {ParamType::Float, floatToWord(v)}; }
inline In i(int32_t v) { return {ParamType::Int, intToWord(v)}; }
inline In prog(int32_t v) { return {ParamType::Program, intToWord(v)}; }
inline In tex(uint32_t name) { return {ParamType::Texture, name}; }
inline In fb(int32_t name) { return {ParamType::Framebuffer, intToWord(name), -1}; }
inline In screenFb() { return {ParamType::Framebuffer, 0, kScreenSource}; }
inline In link(ParamType type, int32_t node, uint32_t output) { return {type, output, node}; }

// Appends `node` to `graph` with these inputs and outputs of these types.
template <typename T>
T* addNode(NodeGraph& graph, const std::vector<In>& inputs, std::initializer_list<ParamType> outputs = {})
{
    T* node = new T();
    graph.append(node);
    int k = 0;
    for (const In& in : inputs)
        node->inputs[k++] = NodeInput{in.source, in.value, static_cast<int32_t>(in.type)};
    node->inputCount = k;
    k = 0;
    for (ParamType t : outputs)
        node->outputs[k++].type = static_cast<int32_t>(t);
    node->outputCount = k;
    return node;
}

template <typename T>
T* addNode(NodeGraph& graph, std::initializer_list<In> inputs, std::initializer_list<ParamType> outputs = {})
{
    return addNode<T>(graph, std::vector<In>(inputs), outputs);
}

// An RGBA32F texture with `levels` mip levels, level L filled with fill[L].
struct Rgba {
    float r, g, b, a;
};
GLuint makeTexture(int width, int height, const std::vector<Rgba>& levelFill);
void deleteTexture(GLuint name);

// Level `level` of a colour texture as RGBA floats, rows bottom-up.
std::vector<float> readTexture(GLuint texture, int level, int* width = nullptr, int* height = nullptr);

// Sources for the programs under test: the built-in files, with `overrides`
// (file name -> text) in front.
ShaderSourceLookup lookupWith(std::map<std::string, std::string> overrides);

// Compiles the listed programs from `lookup` and collects their uniforms;
// fails the test on a compile error or a missing source.
void compile(NodeGraph& graph, std::initializer_list<int> programs, const ShaderSourceLookup& lookup);

// Records calls made through the entry table while alive, forwarding each to
// the driver; restores the table on destruction.
struct GlCall {
    std::string name;
    int32_t location = 0;          // uniform location, or unit/index of a binding
    std::vector<float> floats;     // uniform values
    std::vector<int32_t> ints;     // int uniform values, or bound object names
};
class CallRecorder {
public:
    CallRecorder();
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    const std::vector<GlCall>& calls() const;
    std::vector<GlCall> named(const std::string& name) const;
    void clear();

private:
    GlEntryTable saved_;
};

// Resets state the tests share: framebuffer 0, full viewport, program 0,
// unit 0, clear colour black.
void resetState();

// The draw framebuffer binding and the viewport, as operators must leave them.
inline GLint drawFramebuffer()
{
    GLint fb = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

inline std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

}  // namespace rendertest
