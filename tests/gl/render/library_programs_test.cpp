// The whole library on the driver: all 42 programs compile and link through
// compileAllPrograms, with and without parallel compilation, the progress
// steps in index order, and every uniform group of the program table is an
// active float uniform of that location and size in the linked program, or
// one the library documents as declared but unread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/program_table.h"
#include "render/programs.h"
#include "render_test_support.h"
#include "shaders/shader_sources.h"

using namespace rendertest;

namespace {

// Groups whose uniform the program declares (its location stays reserved)
// but never reads, so the linker may drop it.
const std::set<std::pair<int, int>> kUnreadGroups = {
    {11, 200}, {11, 201},                                  // X, Y of the horizontal blur
    {15, 820},                                             // post_effects_vignette_naturalV
    {26, 15},                                              // main_marcher_drawDistance
    {29, 11},                                              // drawDistance
    {31, 11}, {31, 53}, {31, 50}, {31, 51}, {31, 664},     // drawDistance .. sun_strength
    {34, 205},                                             // color2
    {41, 205}, {41, 206},                                  // color2, scalyness
    {38, 32}, {38, 27}, {38, 200},                         // syncOverlay, fogColor, test_roughness
    {40, 32}, {40, 27}, {40, 200},
    {40, 20}, {40, 21}, {40, 22}, {40, 23},                // main_shadow_ settings
};

struct ActiveUniform {
    std::string name;
    GLenum type = 0;
    GLint size = 0;
};

std::map<GLint, ActiveUniform> activeUniformsByLocation(GLuint program)
{
    std::map<GLint, ActiveUniform> out;
    GLint count = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint u = 0; u < count; ++u) {
        char name[256] = {};
        ActiveUniform a;
        gl.glGetActiveUniform(program, static_cast<GLuint>(u), sizeof name, nullptr, &a.size, &a.type, name);
        a.name = name;
        out[gl.glGetUniformLocation(program, name)] = a;
    }
    return out;
}

int floatComponents(GLenum type)
{
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
    }
}

// Whether one of program p's stage sources declares a float uniform of that
// many components at `location`.
bool declaresFloatUniform(int p, int location, int components)
{
    static const char* kTypes[] = {"", "float", "vec2", "vec3", "vec4"};
    const std::regex declaration("layout\\s*\\(\\s*location\\s*=\\s*" + std::to_string(location) +
                                 "\\s*\\)\\s*uniform\\s+" + kTypes[components] + "\\s");
    for (const StageEntry& stage : shaderProgramTable.programStages(p)) {
        const char* text = assembledShaderSource(stage.file);
        if (text && std::regex_search(text, declaration))
            return true;
    }
    return false;
}

class SerialCompileSwitch {
public:
    explicit SerialCompileSwitch(bool serial)
    {
        if (serial)
            setenv("VANTORIX_SERIAL_COMPILE", "1", 1);
        else
            unsetenv("VANTORIX_SERIAL_COMPILE");
    }
    ~SerialCompileSwitch() { unsetenv("VANTORIX_SERIAL_COMPILE"); }
};

class LibraryProgramsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { releasePrograms(); }
};

TEST_P(LibraryProgramsTest, AllProgramsLinkAndEveryGroupIsAnActiveUniformOfItsSize)
{
    SerialCompileSwitch mode(GetParam());
    NodeGraph graph;
    std::vector<int> progress;
    ::testing::internal::CaptureStderr();
    const bool ok = compileAllPrograms(graph, [&](int i) {
        // Each step comes after its own program is done.
        GLint linked = GL_FALSE;
        if (programObject(i) != 0)
            gl.glGetProgramiv(programObject(i), GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked) << "program " << i << " at its progress step";
        progress.push_back(i);
    });
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << log;
    EXPECT_EQ("", log);

    ASSERT_EQ(static_cast<size_t>(kProgramCount), progress.size());
    for (int k = 0; k < kProgramCount; ++k)
        EXPECT_EQ(k, progress[k]);

    for (int p = 0; p < kProgramCount; ++p) {
        const GLuint program = programObject(p);
        ASSERT_NE(0u, program) << "program " << p;
        GLint linked = GL_FALSE;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(GL_TRUE, linked) << "program " << p;

        const std::map<GLint, ActiveUniform> active = activeUniformsByLocation(program);
        for (const UniformGroup& g : shaderProgramTable.programGroups(p)) {
            auto it = active.find(g.location);
            if (it == active.end()) {
                EXPECT_TRUE(kUnreadGroups.count({p, g.location}))
                    << "program " << p << ": group at location " << g.location << " is not an active uniform";
                EXPECT_TRUE(declaresFloatUniform(p, g.location, g.components))
                    << "program " << p << ": no " << g.components << "-float uniform at location " << g.location;
                continue;
            }
            const ActiveUniform& u = it->second;
            EXPECT_EQ(g.components, floatComponents(u.type))
                << "program " << p << ": " << u.name << " at location " << g.location;
            EXPECT_EQ(1, u.size) << "program " << p << ": " << u.name;
            EXPECT_EQ(g.location, gl.glGetUniformLocation(program, u.name.c_str()));
            EXPECT_TRUE(programHasUniform(graph, p, g.location)) << "program " << p << ": " << u.name;
        }
    }
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
}

TEST_P(LibraryProgramsTest, BrokenStagesAreReportedWithProgramStageAndLogAndTheRestStillLink)
{
    SerialCompileSwitch mode(GetParam());
    const std::string brokenFragment = "#version 430\nout vec4 o;\nvoid main() { o = vec4(no_such_value); }\n";
    // Compiles, but declares an input that the vertex stage does not write
    // with a mismatched type, which only the link finds.
    const std::string unlinkable = "#version 430\nin vec3 texcoord;\nout vec4 o;\nvoid main() { o = vec4(texcoord, 1); }\n";
    ShaderSourceLookup lookup = lookupWith({{"program20.frag", brokenFragment}, {"program24.frag", unlinkable}});
    NodeGraph graph;
    std::vector<int> progress;
    ::testing::internal::CaptureStderr();
    const bool ok = compileAllPrograms(graph, [&](int i) { progress.push_back(i); }, lookup);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, log.find("GL: program 20: the fragment stage program20.frag does not compile"))
        << log;
    EXPECT_NE(std::string::npos, log.find("no_such_value")) << log;
    EXPECT_NE(std::string::npos, log.find("GL: program 24 (program24.frag) does not link")) << log;
    EXPECT_EQ(std::string::npos, log.find("program 21")) << log;
    ASSERT_EQ(static_cast<size_t>(kProgramCount), progress.size());
    for (int k = 0; k < kProgramCount; ++k) {
        EXPECT_EQ(k, progress[k]);
        if (k == 20 || k == 24)
            EXPECT_EQ(0u, programObject(k)) << "program " << k;
        else
            EXPECT_NE(0u, programObject(k)) << "program " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(CompileModes, LibraryProgramsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Serial" : "Parallel";
                         });

}  // namespace
