// Parameter binding: floats fill uniform groups in table order, resources take
// binding units in order, the unbind pass resets the same units; compilation
// records each program's active uniform locations.
#include <gtest/gtest.h>

#include <SDL.h>

#include "render/operators.h"
#include "render/parameter_binding.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render_test_support.h"
#include "shaders/shader_sources.h"

using namespace rendertest;

namespace {

// A fullscreen program with four vec3 groups at 200-203 and a sampler on
// unit 1: the layout of program 35.
const char* kFourVec3AndSampler = R"(#version 430
in vec2 texcoord;
layout(location = 200) uniform vec3 a;
layout(location = 201) uniform vec3 b;
layout(location = 202) uniform vec3 c;
layout(location = 203) uniform vec3 d;
layout(binding = 1) uniform sampler2D s;
layout(location = 0) out vec4 o;
void main() { o = vec4(a + b + c + d, 1.0) + texture(s, texcoord); }
)";

// A compute program with an image on unit 1, a buffer on binding 3 and a
// sampler on unit 4: the binding units of program 2.
const char* kImageBufferSampler = R"(#version 430
layout(local_size_x = 1) in;
layout(binding = 1, rgba16f) uniform image2D img;
layout(std430, binding = 3) buffer Values { float v[]; };
layout(binding = 4) uniform sampler2D s;
void main() { v[0] = imageLoad(img, ivec2(0)).x + texture(s, vec2(0.5)).x; }
)";

// Reads a uniform back from the driver, so a test can check what the program holds as well as
// which calls were made. The program must be compiled and the location must belong to it; on a bad
// location GL writes nothing and the -999 fill shows up in the comparison.
std::vector<float> uniformValues(int program, GLint location, int components)
{
    using GetUniformfv = void(APIENTRY*)(GLuint, GLint, GLfloat*);
    auto get = reinterpret_cast<GetUniformfv>(SDL_GL_GetProcAddress("glGetUniformfv"));
    // glGetUniformfv takes no buffer size, so the vector has room for a vec4, the widest uniform
    // vector, and is trimmed afterwards to the components asked for.
    std::vector<float> v(4, -999.0f);
    get(programObject(program), location, v.data());
    v.resize(components);
    return v;
}

// Each test gets a new graph, which holds the uniform lists. Program objects are looked up by
// number alone and outlive the graph, so SetUp compiles them again instead of relying on what an
// earlier test left.
class ParameterBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        // With no overrides the lookup falls through to the assembled sources, so 33 is the real
        // scene program. Programs 35 and 2 get the small shaders above, whose locations and units
        // the tests can state exactly.
        compile(graph, {33}, lookupWith({}));
        compile(graph, {35, 2},
                lookupWith({{"program35.frag", kFourVec3AndSampler}, {"program02.comp", kImageBufferSampler}}));
    }
    NodeGraph graph;
};

TEST_F(ParameterBindingTest, SceneProgramGetsSevenGroupsInTableOrder)
{
    std::vector<In> inputs = {prog(33)};
    // Seventeen floats fill the seven groups exactly: 3 + 3 + 3 + 1 + 3 + 3 + 1. Each value equals
    // its position among the floats, so a wrong group shows at once which inputs it took.
    for (int k = 1; k <= 17; ++k)
        inputs.push_back(f(static_cast<float>(k)));
    auto* node = addNode<PassNode>(graph, inputs);

    CallRecorder rec;
    bindNodeParameters(*node, false);
    struct Expected {
        const char* call;
        int32_t location;
        std::vector<float> values;
    };
    // The order is the table's, not that of the locations: 6 comes before 5, so inputs 11-13 go to
    // location 6 and 14-16 to location 5. Sorting by location would swap the two.
    const std::vector<Expected> expected = {
        {"glUniform3fv", 1, {1, 2, 3}},    {"glUniform3fv", 2, {4, 5, 6}},    {"glUniform3fv", 3, {7, 8, 9}},
        {"glUniform1fv", 4, {10}},         {"glUniform3fv", 6, {11, 12, 13}}, {"glUniform3fv", 5, {14, 15, 16}},
        {"glUniform1fv", 101, {17}},
    };
    // Searching backwards from position 0 can match only at the start of the name, so this keeps
    // the glUniform calls and drops glUseProgram and the like.
    std::vector<GlCall> uniforms;
    for (const GlCall& c : rec.calls())
        if (c.name.rfind("glUniform", 0) == 0)
            uniforms.push_back(c);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(expected.size(), uniforms.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(expected[k].call, uniforms[k].name) << "call " << k;
        EXPECT_EQ(expected[k].location, uniforms[k].location) << "call " << k;
        EXPECT_EQ(expected[k].values, uniforms[k].floats) << "call " << k;
    }
    // The driver holds what was sent: fogColor (6) took inputs 11-13.
    EXPECT_EQ((std::vector<float>{11, 12, 13}), uniformValues(33, 6, 3));
    EXPECT_EQ((std::vector<float>{14, 15, 16}), uniformValues(33, 5, 3));
    EXPECT_EQ((std::vector<float>{17}), uniformValues(33, 101, 1));
    // Binding leaves the program in use for the draw that follows, which is why the tests that
    // bind a compiled program put program 0 back themselves.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLint>(programObject(33)), current);
    gl.glUseProgram(0);
}

TEST_F(ParameterBindingTest, IncompleteGroupsAndIntsAreNotSent)
{
    // An int between floats moves no counter; two trailing floats do not
    // complete the next vec3.
    auto* node = addNode<PassNode>(graph, {prog(33), f(1), i(77), f(2), f(3), f(4), f(5)});
    CallRecorder rec;
    bindNodeParameters(*node, false);
    // Floats 1, 2 and 3 complete the group at location 1 even though the int 77 stands between the
    // first two. Floats 4 and 5 wait for a third that never comes.
    std::vector<GlCall> sent = rec.named("glUniform3fv");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].location);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), sent[0].floats);
    // The leftover floats must not go out one by one, and the int must not reach the program by
    // another call.
    EXPECT_TRUE(rec.named("glUniform1fv").empty());
    EXPECT_TRUE(rec.named("glUniform1i").empty());
    gl.glUseProgram(0);
}

TEST_F(ParameterBindingTest, InputsBeyondTheProgramsGroupsAndUnitsAreIgnored)
{
    // Program 35 has four vec3 groups and one binding unit; the 13th float
    // and the second texture have nowhere to go (program 36's groups and
    // units follow in the table and must not be used).
    GLuint texture = makeTexture(1, 1, {{1, 1, 1, 1}});
    std::vector<In> inputs = {prog(35), tex(texture), tex(texture)};
    // Fifteen floats would make five vec3 groups. The fourth takes 10, 11 and 12, the last that
    // fit; 13-15 would form a fifth.
    for (int k = 1; k <= 15; ++k)
        inputs.push_back(f(static_cast<float>(k)));
    auto* node = addNode<PassNode>(graph, inputs);
    CallRecorder rec;
    bindNodeParameters(*node, false);
    std::vector<GlCall> sent = rec.named("glUniform3fv");
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(203, sent[3].location);
    EXPECT_EQ((std::vector<float>{10, 11, 12}), sent[3].floats);
    EXPECT_TRUE(rec.named("glUniform1fv").empty());
    // Two textures were given but one unit may be activated. The recorder stores the unit as an
    // offset from GL_TEXTURE0, hence the plain 1.
    ASSERT_EQ(1u, rec.named("glActiveTexture").size());
    EXPECT_EQ(1, rec.named("glActiveTexture")[0].location);
    gl.glUseProgram(0);
    deleteTexture(texture);
}

TEST_F(ParameterBindingTest, GroupCollectsFloatsAcrossATextureInput)
{
    GLuint texture = makeTexture(2, 2, {{0.5f, 0.5f, 0.5f, 1.0f}});
    // The texture falls inside the first vec3. Floats and resources are counted apart, so the
    // group still comes out as 1, 2, 3 at location 200.
    auto* node = addNode<PassNode>(graph, {prog(35), f(1), tex(texture), f(2), f(3)});
    CallRecorder rec;
    bindNodeParameters(*node, false);
    std::vector<GlCall> sent = rec.named("glUniform3fv");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(200, sent[0].location);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), sent[0].floats);
    // Sent after the fourth input: the texture's bind comes first.
    ASSERT_FALSE(rec.named("glActiveTexture").empty());
    EXPECT_EQ(1, rec.named("glActiveTexture")[0].location);
    // This query and the glIsEnabled below both answer for the active texture unit, so they look
    // at the unit that binding chose last.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(texture), bound);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    gl.glUseProgram(0);
    deleteTexture(texture);
}

TEST_F(ParameterBindingTest, ResourcesTakeUnitsInOrderAndUnbindResetsTheSameUnits)
{
    GLuint image = makeTexture(1, 1, {{1, 1, 1, 1}});
    GLuint sampled = makeTexture(1, 1, {{1, 1, 1, 1}});
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    // glGenBuffers only reserves a name; the first bind creates the buffer object. Its contents
    // don't matter here, so it gets storage but no data.
    gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    gl.glBufferData(GL_SHADER_STORAGE_BUFFER, 16, nullptr, GL_STATIC_DRAW);

    // The image takes unit 1, the buffer unit 3 and the texture unit 4. The float between them
    // must not use up a unit.
    auto* node = addNode<PassNode>(
        graph, {prog(2), {ParamType::Image, image}, f(9), {ParamType::StorageBuffer, buffer}, tex(sampled)});
    CallRecorder rec;
    bindNodeParameters(*node, false);
    // Copied, because calls() returns a reference to the shared list, which the clear() below
    // empties.
    std::vector<GlCall> bind = rec.calls();
    rec.clear();
    bindNodeParameters(*node, true);
    std::vector<GlCall> unbind = rec.calls();

    // Reduces a pass to pairs of call name and unit, so that binding and unbinding can be held
    // against the same list although they pass different object names.
    auto resourceCalls = [](const std::vector<GlCall>& calls) {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const GlCall& c : calls)
            if (c.name != "glUseProgram")
                out.emplace_back(c.name, c.location);
        return out;
    };
    const std::vector<std::pair<std::string, int32_t>> units = {
        {"glBindImageTexture", 1}, {"glBindBufferBase", 3}, {"glActiveTexture", 4}};
    EXPECT_EQ(units, resourceCalls(bind));
    EXPECT_EQ(units, resourceCalls(unbind));
    // Entry 0 of each pass is glUseProgram, so the image call is entry 1 and the buffer call entry
    // 2. Their first int is the object name: the real one when binding, 0 when unbinding.
    EXPECT_EQ(static_cast<int32_t>(image), bind[1].ints.at(0));
    EXPECT_EQ(static_cast<int32_t>(buffer), bind[2].ints.at(0));
    EXPECT_EQ(0, unbind[1].ints.at(0));
    EXPECT_EQ(0, unbind[2].ints.at(0));
    // Unit 4 holds no texture after the unbind pass; no uniform was sent.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
    // Nor does it texture fixed-function drawing (the text) any more.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    for (const GlCall& c : unbind)
        EXPECT_EQ(std::string::npos, c.name.find("Uniform")) << c.name;
    ASSERT_FALSE(unbind.empty());
    EXPECT_EQ("glUseProgram", unbind[0].name);

    gl.glUseProgram(0);
    gl.glDeleteBuffers(1, &buffer);
    deleteTexture(image);
    deleteTexture(sampled);
}

TEST_F(ParameterBindingTest, UncompiledProgramBindsNothing)
{
    // SetUp doesn't compile 36. Three floats would be enough for a vec3, so an empty record shows
    // that binding stops before it sends anything, glUseProgram included.
    auto* node = addNode<PassNode>(graph, {prog(36), f(1), f(2), f(3)});
    CallRecorder rec;
    bindNodeParameters(*node, false);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(ParameterBindingTest, ActiveUniformListsSkipLocationZeroAndUnusedDeclarations)
{
    EXPECT_TRUE(programHasUniform(graph, 33, 1));
    EXPECT_TRUE(programHasUniform(graph, 33, 6));
    EXPECT_TRUE(programHasUniform(graph, 33, 101));
    // frameIndex is declared but not used by the scene.
    EXPECT_FALSE(programHasUniform(graph, 33, kFrameIndexLocation));
    // Runs over every program number, including those with no list in this graph; the answer has
    // to be false for them too.
    for (int p = 0; p < kProgramCount; ++p)
        EXPECT_FALSE(programHasUniform(graph, p, 0)) << p;
    // A program that is not compiled has an empty list.
    collectUniformLocations(graph, 36);
    // Collecting for an uncompiled program still creates a list, so the pointer is checked before
    // its count is read.
    ASSERT_NE(nullptr, graph.programUniforms[36]);
    EXPECT_EQ(0u, graph.programUniforms[36]->count());
}

TEST_F(ParameterBindingTest, CompileFailureNamesProgramStageAndLog)
{
    const char* broken = "#version 430\nvoid main() { undefined_name = 1.0; }\n";
    ::testing::internal::CaptureStderr();
    // Starts as true so that the false below proves compileProgram wrote it: a source that is
    // present but broken is not reported as missing.
    bool missing = true;
    bool ok = compileProgram(35, lookupWith({{"program35.frag", broken}}), &missing);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(missing);
    // SetUp had compiled 35 successfully, so 0 here means that a failed compile doesn't leave the
    // earlier program object in place.
    EXPECT_EQ(0u, programObject(35));
    EXPECT_NE(std::string::npos, err.find("GL: program 35")) << err;
    EXPECT_NE(std::string::npos, err.find("fragment")) << err;
    EXPECT_NE(std::string::npos, err.find("program35.frag")) << err;
    EXPECT_NE(std::string::npos, err.find("undefined_name")) << err;
}

TEST_F(ParameterBindingTest, CompileAllSkipsMissingSourcesAndFailsOnBrokenOnes)
{
    const char* broken = "#version 430\nout vec4 o;\nvoid main() { o = missing_value; }\n";
    // The inner lambda captures by copy because it outlives this call and its break36 argument.
    // Returning null stands for a program without a source, while the shared vertex shader still
    // comes from the assembled sources.
    auto lookupFor = [&](bool break36) -> ShaderSourceLookup {
        return [=](std::string_view file) -> const char* {
            if (file == "fullscreen.vert")
                return assembledShaderSource(file);
            if (file == "program35.frag")
                return kFourVec3AndSampler;
            if (break36 && file == "program36.frag")
                return broken;
            return nullptr;
        };
    };
    struct Case {
        bool break36;
        bool ok;
        const char* message;
    };
    // In the first case only 35 has a source, so the skipped numbers form two ranges around it and
    // the result is still true. In the second, 36 has a source that doesn't compile, which makes
    // the result false.
    for (Case c : {Case{false, true, "GL: no source yet for programs 0-34, 36-41; skipped"},
                   Case{true, false, "GL: program 36: the fragment stage program36.frag does not compile"}}) {
        std::vector<int> progress;
        ::testing::internal::CaptureStderr();
        bool ok = compileAllPrograms(graph, [&](int i) { progress.push_back(i); }, lookupFor(c.break36));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.ok, ok);
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        // Progress is reported once per program in rising order, also for those that are skipped
        // or fail, so a failure at 36 doesn't end the run.
        ASSERT_EQ(static_cast<size_t>(kProgramCount), progress.size());
        for (int k = 0; k < kProgramCount; ++k)
            EXPECT_EQ(k, progress[k]);
        // 35 stays usable even when 36 fails. SetUp had compiled 33, but it has no source in this
        // run, so both its program object and its uniform list must be gone.
        EXPECT_NE(0u, programObject(35));
        EXPECT_EQ(0u, programObject(33));
        EXPECT_EQ(0u, programObject(36));
        ASSERT_GE(graph.programUniforms.count(), static_cast<uint32_t>(kProgramCount));
        EXPECT_TRUE(programHasUniform(graph, 35, 203));
        EXPECT_FALSE(programHasUniform(graph, 33, 1));
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(0, current);
    }
}

}  // namespace
