// The GLSL ES 3.00 rewrite of the browser build and the notes it leaves for
// the program's host.
#include "shaders/glsl_es.h"

#include <gtest/gtest.h>

#include <string>

#include "shaders/shader_sources.h"

namespace {

TEST(GlslEs, RewritesDeclarationsLineForLine)
{
    const std::string source =
        "#version 430\n"
        "in vec2 texcoord;\n"
        "layout(binding = 1) uniform sampler2D in_glow;   // pyramid\n"
        "layout(location = 202) uniform float bloom_amount = 0.1;\n"
        "layout(location = 1) uniform vec3 cam_pos = vec3(1.0, -2.5, 3e2);\n"
        "layout(location = 7) uniform vec4 tint = vec4(0.5);\n"
        "layout(location = 100) uniform int frameIndex;\n"
        "layout(location = 0) out vec4 out0;\n"
        "void main() { out0 = vec4(bloom_amount); }\n";
    EsConversion es = toGlslEs("p.frag", source);
    ASSERT_TRUE(es.ok) << es.error;
    const std::string expected =
        "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n#line 2 0\n"
        "in vec2 texcoord;\n"
        "uniform sampler2D in_glow; // vx-binding 1\n"
        "uniform float bloom_amount; // vx-location 202 0.1\n"
        "uniform vec3 cam_pos; // vx-location 1 1.0 -2.5 3e2\n"
        "uniform vec4 tint; // vx-location 7 0.5 0.5 0.5 0.5\n"
        "uniform int frameIndex; // vx-location 100\n"
        "layout(location = 0) out vec4 out0;\n"
        "void main() { out0 = vec4(bloom_amount); }\n";
    EXPECT_EQ(es.text, expected);

    // The notes are read back from the converted text alone, so the two functions are tested as a
    // pair. The in and out lines leave no note.
    const std::vector<EsUniformNote> notes = readUniformNotes(es.text);
    // This must stop the test on a mismatch, because the loop below indexes want by the number of
    // notes.
    ASSERT_EQ(notes.size(), 5u);
    struct Want {
        const char* name;
        const char* type;
        // True if number is a binding unit, false if it is a uniform location.
        bool binding;
        int number;
        // Compared exactly as doubles, so a default parsed through float would fail: 0.1f widened
        // to double is not 0.1.
        std::vector<double> values;
    };
    const Want want[] = {
        {"in_glow", "sampler2D", true, 1, {}},
        {"bloom_amount", "float", false, 202, {0.1}},
        {"cam_pos", "vec3", false, 1, {1.0, -2.5, 300.0}},
        {"tint", "vec4", false, 7, {0.5, 0.5, 0.5, 0.5}},
        {"frameIndex", "int", false, 100, {}},
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].name, want[i].name);
        EXPECT_EQ(notes[i].type, want[i].type);
        EXPECT_EQ(notes[i].isBinding, want[i].binding) << want[i].name;
        EXPECT_EQ(notes[i].number, want[i].number) << want[i].name;
        EXPECT_EQ(notes[i].values, want[i].values) << want[i].name;
    }
}

TEST(GlslEs, RefusesWhatGlslEsCannotSay)
{
    struct Case {
        const char* file;
        const char* source;
        const char* message;
    };
    // The cases cover the stage taken from the file extension, the version line, storage blocks
    // and images, and defaults that are no plain constants: 2.0 * PI holds a name, and two values
    // do not fill a vec3.
    const Case cases[] = {
        {"p.comp", "#version 430\nvoid main() {}\n", "p.comp:1: only vertex and fragment"},
        {"p.geom", "#version 430\nvoid main() {}\n", "p.geom:1: only vertex and fragment"},
        {"p.frag", "#version 330\nvoid main() {}\n", "p.frag:1: the first line"},
        {"p.frag", "#version 430\nlayout(std430, binding = 0) buffer B { float x[]; };\n", "p.frag:2: this uniform"},
        {"p.frag", "#version 430\nlayout(binding = 0, rgba16f) uniform image2D img;\n", "p.frag:2: this uniform"},
        {"p.frag", "#version 430\nlayout(location = 3) uniform float k = 2.0 * PI;\n", "p.frag:2: default value of k"},
        {"p.frag", "#version 430\nlayout(location = 3) uniform vec3 k = vec3(1.0, 2.0);\n", "p.frag:2: default value of k"},
    };
    for (const Case& c : cases) {
        EsConversion es = toGlslEs(c.file, c.source);
        EXPECT_FALSE(es.ok) << c.source;
        // Searching backwards from position 0 can match only at the start, so the error must begin
        // with file, line and reason, while its remaining wording is free.
        EXPECT_EQ(es.error.rfind(c.message, 0), 0u) << es.error;
    }
}

// Every built-in fullscreen program the show draws has the notes of all its
// uniforms: the browser's host finds each location and default there.
TEST(GlslEs, ShowProgramsKeepEveryExplicitUniform)
{
    for (const char* file : {"program17.frag", "program18.frag", "program28.frag", "program33.frag"}) {
        const std::string desktop = assembledShaderSource(file);
        EsConversion es = toGlslEs(file, desktop);
        ASSERT_TRUE(es.ok) << es.error;
        size_t declared = 0;
        // A uniform counts if the nearest "layout" before it lies after the nearest newline, that
        // is, on its own line. In "#version 430\nlayout(location = 3) uniform float k;" the
        // newline is at 12 and the layout at 13, so it counts.
        for (size_t at = desktop.find("uniform "); at != std::string::npos; at = desktop.find("uniform ", at + 1))
            if (desktop.rfind("layout", at) != std::string::npos && desktop.rfind('\n', at) < desktop.rfind("layout", at))
                ++declared;
        EXPECT_EQ(readUniformNotes(es.text).size(), declared) << file;
        // The prefix matches every location that begins with the digit 1, such as 1 or 101, so a
        // uniform that kept its layout there is caught. An output at location 0 may keep its own.
        EXPECT_EQ(es.text.find("layout(location = 1"), std::string::npos) << file;
    }
}

}  // namespace
