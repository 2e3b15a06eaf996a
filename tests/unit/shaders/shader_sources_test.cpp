// The embedded, assembled stage files: complete, current, and mapped back to
// the lines of their own files.
#include "shaders/shader_assembly.h"
#include "shaders/shader_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

// VX_SOURCE_DIR points at the source tree, so the tests below read the stage files as they are
// when the test runs, not as they were when they were embedded.
const fs::path kShaderDir = fs::path(VX_SOURCE_DIR) / "shaders";

// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that can't
// be opened gives an empty string and no error, so it shows up only as a mismatch in the caller.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// getline drops each newline, and a final newline adds no empty last line: "a\nb\n" and "a\nb"
// both give two lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

// The iterator does not descend, so the pieces in prelude/ are left out. Extensions are compared
// with their dot and case; a new kind of stage file must be added to the set or the comparison
// with the embedded names fails.
std::set<std::string> stageFilesOnDisk()
{
    static const std::set<std::string> extensions = {".vert", ".tesc", ".tese", ".geom", ".frag", ".comp"};
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kShaderDir))
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()))
            names.insert(entry.path().filename().string());
    return names;
}

TEST(ShaderSources, EmbedsEveryStageFileSortedByName)
{
    std::set<std::string> embedded;
    std::string previous;
    for (const ShaderSource& source : allShaderSources()) {
        // Strictly less, so a name listed twice fails here; the set below would hide it. The first
        // name is compared with the empty string.
        EXPECT_LT(previous, source.file);
        previous = source.file;
        embedded.insert(source.file);
        EXPECT_EQ(assembledShaderSource(source.file), source.text) << source.file;
    }
    // Equality works both ways: it catches a file on disk that was not embedded and an embedded
    // name whose file is gone.
    EXPECT_EQ(embedded, stageFilesOnDisk());
    // Two empty sets would be equal too, so one known name must be there.
    EXPECT_TRUE(embedded.count("fullscreen.vert"));
    EXPECT_EQ(assembledShaderSource("program99.frag"), nullptr);
    EXPECT_EQ(assembledShaderSource(""), nullptr);
}

TEST(ShaderSources, EmbeddedTextIsTheAssemblyOfTheFilesOnDisk)
{
    PreludePieces pieces;
    // Piece i must be the file of name i, since the assembler gets the pieces by position.
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = readFile(kShaderDir / "prelude" / preludePieceFileName(kPreludePieceNames[i]));
    for (const ShaderSource& source : allShaderSources()) {
        AssemblyResult fresh = assembleShader(source.file, readFile(kShaderDir / source.file), pieces);
        ASSERT_TRUE(fresh.ok) << fresh.error;
        // Compared inside EXPECT_TRUE so that a failure prints the message alone and not two whole
        // shaders.
        EXPECT_TRUE(fresh.text == source.text) << source.file << " differs from its file on disk: rebuild vx_shaders";
    }
}

TEST(ShaderSources, EveryTextStartsWithTheVersionAndHasNoPragmaLeft)
{
    for (const ShaderSource& source : allShaderSources()) {
        std::string text = source.text;
        // rfind from position 0 can match only at the very start, which makes this a starts-with
        // test. The newline in the literal also refuses anything after 430.
        EXPECT_EQ(text.rfind("#version 430\n", 0), 0u) << source.file;
        EXPECT_EQ(text.find("vx_prelude"), std::string::npos) << source.file;
    }
}

// After "#line N 0" the text continues with line N of the file itself.
TEST(ShaderSources, LinesAfterThePreludeAreTheFilesOwnLines)
{
    for (const ShaderSource& source : allShaderSources()) {
        std::vector<std::string> assembled = lines(source.text);
        std::vector<std::string> original = lines(readFile(kShaderDir / source.file));
        // Finds the first #line directive that ends in 0; those ending in another number are
        // passed over.
        auto directive = std::find_if(assembled.begin(), assembled.end(), [](const std::string& l) {
            return l.rfind("#line ", 0) == 0 && l.size() > 2 && l.substr(l.size() - 2) == " 0";
        });
        // With no such directive the text must be the file itself, line for line.
        if (directive == assembled.end()) {
            EXPECT_EQ(assembled, original) << source.file;
            continue;
        }
        size_t lineNumber = std::stoul(directive->substr(6));
        ASSERT_GE(lineNumber, 2u) << source.file;
        std::vector<std::string> rest(directive + 1, assembled.end());
        std::vector<std::string> expected(original.begin() + static_cast<long>(lineNumber - 1), original.end());
        // mismatch stops at the end of the shorter range, so both iterators must be at their ends:
        // a missing or an extra tail fails as well.
        auto [a, b] = std::mismatch(rest.begin(), rest.end(), expected.begin(), expected.end());
        EXPECT_TRUE(a == rest.end() && b == expected.end())
            << source.file << ": line " << lineNumber + static_cast<size_t>(a - rest.begin()) << " differs";
        EXPECT_NE(original[lineNumber - 2].find("#pragma vx_prelude"), std::string::npos) << source.file;
    }
}

// Markers of the prelude's items must appear in this order in the text.
void expectInOrder(const char* file, const std::vector<std::string>& markers)
{
    const char* text = assembledShaderSource(file);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(text, nullptr) << file;
    std::string s = text;
    size_t previous = 0;
    for (const std::string& marker : markers) {
        // Searches from the start each time, so a marker must be text whose first occurrence is
        // the one meant. "vec2 uv)" with its bracket tells the short textureBicubic from the one
        // that goes on with a lod.
        size_t at = s.find(marker);
        ASSERT_NE(at, std::string::npos) << file << ": " << marker;
        EXPECT_GE(at, previous) << file << ": " << marker << " out of order";
        previous = at;
    }
}

TEST(ShaderSources, PreludeItemsAndSnippetsComeInTheirFixedPlaces)
{
    expectInOrder("program33.frag",
                  {"#version 430", "in vec2 texcoord;", "#define PI", "#define TAU", "#define PHI",
                   "#define saturate", "float sgn(float", "float square(float", "float vmax(vec2",
                   "float vmin(vec4", "float fBox(vec3 p, vec3 b)", "float fCapsule(vec3 p, float r, float c)",
                   "float fLineSegment(", "float fCapsule(vec3 p, vec3 a, vec3 b, float r)", "vec4 cubicI(",
                   "vec4 textureBicubic(sampler2D tex, vec2 uv, float lod)",
                   "vec4 textureBicubic(sampler2D tex, vec2 uv)", "#define isDegenerate", "#define INFINITY",
                   "#define R(p, a)", "#define R45(p)", "float pn(vec3 p)", "float fpn(vec3 p)",
                   "vec3 perceptionalLumaCoeff", "uniform vec3 cam_pos"});
    // noise1i, noise3f and rgb2hsv must fall between fpn and perceptionalLumaCoeff, which are
    // neighbours in the list above.
    expectInOrder("program28.frag",
                  {"#define R45(p)", "float pn(vec3 p)", "float fpn(vec3 p)", "int noise1i(int n)",
                   "float noise3f(vec3 p)", "vec3 rgb2hsv(vec3 c)", "vec3 perceptionalLumaCoeff", "uniform sampler2D in0"});
    const char* blur = assembledShaderSource("program17.frag");
    ASSERT_NE(blur, nullptr);
    // program33 has both functions, so their absence here shows that a stage does not simply get
    // the whole prelude.
    EXPECT_EQ(std::string(blur).find("float fBox("), std::string::npos);
    EXPECT_EQ(std::string(blur).find("float pn("), std::string::npos);
}

} // namespace
