// What the simple library programs compute, drawn on tiny targets with
// exact inputs: flat colour (39), product with no inputs (22), checkerboard
// (30), sum (8), vertical flip (16), cross-fade (20), alpha-over (24),
// four-corner gradient (35), half plane (36), and the two programs that
// discard (34, 41) leaving the target's pixels as they were.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "render/fullscreen.h"
#include "render/library_draw.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/render_target.h"
#include "render/uniform_settings.h"
#include "render_test_support.h"
#include "shaders/shader_sources.h"

using namespace rendertest;

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
using ImageFn = std::function<Rgba(int x, int y)>;

// The colour is captured by value, so the returned function outlives the argument.
ImageFn flat(Rgba c)
{
    return [c](int, int) { return c; };
}
// A different value at every texel, so that moved or mixed-up texels show.
ImageFn ramp(float seed)
{
    // With seed 0.1, texel (3, 2) is red 0.1 + 0.09 = 0.19, green 0.5 - 0.04 = 0.46, blue 0.1 x 5
    // / 32 = 0.015625 and alpha 0.25 + 0.08 = 0.33. The seed goes into red and blue, so images
    // with different seeds can be told apart as well.
    return [seed](int x, int y) {
        return Rgba{seed + 0.03f * static_cast<float>(x), 0.5f - 0.02f * static_cast<float>(y),
                    seed * static_cast<float>(x + y) / 32.0f, 0.25f + 0.04f * static_cast<float>(y)};
    };
}

// A single-level RGBA32F texture of w x h texels from fn, nearest sampling.
GLuint makeImage(int w, int h, const ImageFn& fn)
{
    std::vector<float> data(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = fn(x, y);
            // Row 0 of the data is the bottom row for OpenGL, so y counts upwards here as it does
            // in Picture.
            float* t = &data[(static_cast<size_t>(y) * w + x) * 4];
            t[0] = c.r;
            t[1] = c.g;
            t[2] = c.b;
            t[3] = c.a;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, data.data());
    // With one level uploaded, the maximum level has to be 0; the default would let a mipmapping
    // filter find the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // rows bottom-up
    // The caller must keep x and y inside the picture, because there is no bounds check.
    Rgba at(int x, int y) const
    {
        const float* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// The four values are exact in binary, so an untouched pixel can be recognised with ==. They also
// differ from the drawn colours that the discard tests look for.
constexpr Rgba kSentinel{0.25f, 0.5f, 0.75f, 0.125f};

// One draw of program p, freshly linked, into a w x h target first cleared to `before`, with
// inputs[u] on texture unit u and the settings applied over the defaults.
Picture draw(int p, int w, int h, const std::vector<ImageFn>& inputs, const Settings& settings, Rgba before)
{
    // Uniform values stay in the program object: a fresh link starts from
    // the declared defaults again.
    EXPECT_TRUE(compileProgram(p, builtInShaderSource)) << "program " << p;
    std::vector<UniformValue> values;
    std::string error;
    EXPECT_TRUE(resolveUniformSettings(p, programObject(p), assembledShaderSource(fragmentStageFile(p)), settings,
                                       &values, nullptr, &error))
        << error;
    std::vector<GLuint> textures;
    for (const ImageFn& fn : inputs)
        textures.push_back(makeImage(w, h, fn));

    // The target gets as many colour outputs as the program's source declares, though only output
    // 0 is cleared and read back here.
    RenderTarget target(w, h, fragmentOutputCount(assembledShaderSource(fragmentStageFile(p))), false);
    // The target has to be bound before the clear, which acts on the current draw framebuffer.
    target.begin();
    const GLfloat clear[4] = {before.r, before.g, before.b, before.a};
    gl.glClearBufferfv(GL_COLOR, 0, clear);
    gl.glUseProgram(programObject(p));
    // Only programs that have this uniform at the expected location get it; in another program the
    // same location could belong to a different uniform. For a 16 x 16 target the value is 0.0625
    // in both directions.
    if (gl.glGetUniformLocation(programObject(p), "pixelSize") == kPixelSizeLocation)
        gl.glUniform2f(kPixelSizeLocation, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    // The call names no program, so it has to come while this one is current.
    applyUniformValues(values);
    for (size_t u = 0; u < textures.size(); ++u) {
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glBindTexture(GL_TEXTURE_2D, textures[u]);
    }
    drawFullscreenTriangle();
    // Each unit is unbound again, so that an input of this draw cannot reach the next one, which
    // may use fewer inputs.
    for (size_t u = 0; u < textures.size(); ++u) {
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl.glUseProgram(0);
    target.end();
    // Any OpenGL error raised since the last check shows up here, before the pixels are read.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    // The pixels are copied out while the target still exists; the picture holds no OpenGL object.
    Picture picture{w, h, readTexture(target.colorTexture(0), 0)};
    for (GLuint t : textures)
        deleteTexture(t);
    return picture;
}

// t = 0 gives a and t = 1 gives b, with alpha mixed like the colours and no clamping, as GLSL's
// mix does.
Rgba mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// One draw on a square target and a function that gives the right colour of each pixel, with y
// counted from the bottom. The text in what also becomes the name of the test, so it has to stay
// unique once everything but letters and digits is removed.
struct ExactCase {
    const char* what;
    int program;
    int size;
    std::vector<ImageFn> inputs;
    Settings settings;
    std::function<Rgba(int x, int y)> expected;
};

// GoogleTest finds this function by argument lookup, so it must stay in the namespace of
// ExactCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.what;
}

// The corners in the order of corners(): kA is bottom left, kB bottom right, kC top left and kD
// top right.
const Rgba kA{0.8f, 0.3f, 0.0f, 1}, kB{0.0f, 1.0f, 0.0f, 1}, kC{0.0f, 0.3f, 0.8f, 1}, kD{0.5f, 0.0f, 0.5f, 1};

// The four-corner gradient at the centre of pixel (x, y) of an n x n target.
Rgba corners(int x, int y, int n, Rgba a, Rgba b, Rgba c, Rgba d)
{
    // The half moves from the pixel's edge to its centre: the first of 16 pixels lies at 0.5 / 16
    // = 0.03125, not at 0.
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n);
    Rgba out = mix(mix(a, b, u), mix(c, d, u), v);
    // The result is opaque whatever alpha the corner colours carry.
    out.a = 1;
    return out;
}

// The list is built while the tests are being set up, before SetUpTestSuite has run. It may
// therefore hold only data and functions and must make no OpenGL call; draw() creates the textures
// later.
std::vector<ExactCase> exactCases()
{
    const Rgba red{1, 0, 0, 1};
    // Eight different images with seeds 0.1 to 0.8, so that a sum or product over the wrong inputs
    // gives a different result.
    std::vector<ImageFn> eight;
    for (int k = 0; k < 8; ++k)
        eight.push_back(ramp(0.1f * static_cast<float>(k + 1)));
    // Both lambdas copy the images, because the functions are called long after this one has
    // returned.
    auto sumOf = [eight](int n) {
        return [eight, n](int x, int y) {
            Rgba s{0, 0, 0, 0};
            for (int k = 0; k < n; ++k) {
                Rgba c = eight[k](x, y);
                s = {s.r + c.r, s.g + c.g, s.b + c.b, s.a + c.a};
            }
            return s;
        };
    };
    // Alpha runs from 0 in column 0 to 1 in column 15, so the blend is tested at both ends and in
    // between.
    const ImageFn overlay = [](int x, int) { return Rgba{1.0f, 0.0f, 0.5f, static_cast<float>(x) / 15.0f}; };
    const Rgba bg{0.2f, 0.4f, 0.6f, 0.3f};

    // Empty settings test the defaults declared in a program, and rows with settings test what
    // overrides them. In the last row a displacement of 0.5 moves the edge of the half plane by
    // half of the 8 pixels between the centre and the border, from row 8 down to row 4.
    return {
        {"39 fills opaque magenta", 39, 16, {}, {}, [](int, int) { return Rgba{1, 0, 1, 1}; }},
        {"39 fills the given colour", 39, 16, {}, {{"color", "0.25,0.5,0.75,0"}},
         [](int, int) { return Rgba{0.25f, 0.5f, 0.75f, 0}; }},
        {"22 multiplies no input and gives 1", 22, 16, eight, {}, [](int, int) { return Rgba{1, 1, 1, 1}; }},
        {"22 with two inputs multiplies them", 22, 16, eight, {{"numInputs", "2"}},
         [eight](int x, int y) {
             Rgba a = eight[0](x, y), b = eight[1](x, y);
             return Rgba{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
         }},
        {"30 is an 8 x 8 checkerboard", 30, 16, {}, {},
         [](int x, int y) {
             // 16 pixels over 8 cells make cells of 2 pixels. Pixel (2, 0) gives 1 ^ 0 = 1, white;
             // pixels (0, 0) and (3, 3) give 0, black.
             float w = static_cast<float>(((x / 2) ^ (y / 2)) & 1);
             return Rgba{w, w, w, 1};
         }},
        {"30 with 2 x 1 cells is black then white", 30, 16, {}, {{"X", "2"}, {"Y", "1"}},
         [](int x, int) {
             // Two cells across 16 pixels put the change at column 8, and a single row of cells
             // leaves y without effect.
             float w = x < 8 ? 0.0f : 1.0f;
             return Rgba{w, w, w, 1};
         }},
        {"8 with its default passes in0", 8, 16, eight, {}, sumOf(1)},
        {"8 with numInputs 3 sums three", 8, 16, eight, {{"numInputs", "3"}}, sumOf(3)},
        {"16 flips vertically", 16, 16, {ramp(0.2f)}, {}, [](int x, int y) { return ramp(0.2f)(x, 15 - y); }},
        {"20 by default is the mean", 20, 16, {ramp(0.1f), flat(red)}, {},
         [red](int x, int y) { return mix(ramp(0.1f)(x, y), red, 0.5f); }},
        {"20 at a quarter", 20, 16, {ramp(0.1f), flat(red)}, {{"alpha", "0.25"}},
         [red](int x, int y) { return mix(ramp(0.1f)(x, y), red, 0.25f); }},
        {"24 puts the overlay over the background by its alpha", 24, 16, {flat(bg), overlay}, {},
         [bg, overlay](int x, int y) {
             Rgba o = overlay(x, y);
             // In column 6 the overlay's alpha is 0.4, so red becomes 0.2 + 0.8 x 0.4 = 0.52.
             Rgba out = mix(bg, o, o.a);
             // Alpha is the larger of the two, not a mix: up to column 4 the background's 0.3
             // wins, and from column 5 the overlay's 5 / 15 = 0.333 does.
             out.a = std::max(bg.a, o.a);
             return out;
         }},
        {"35 blends its default corner colours", 35, 16, {}, {},
         [](int x, int y) { return corners(x, y, 16, kA, kB, kC, kD); }},
        {"35 blends the given corner colours", 35, 16, {},
         {{"colorA", "1,0,0"}, {"colorB", "0,1,0"}, {"colorC", "0,0,1"}, {"colorD", "1,1,1"}},
         [](int x, int y) { return corners(x, y, 16, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}); }},
        {"36 lights the upper half", 36, 16, {}, {},
         [](int, int y) { return y >= 8 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0}; }},
        {"36 turned a quarter lights the left half", 36, 16, {}, {{"angle", "1.5707963"}, {"color", "0,1,0"}},
         [](int x, int) { return x < 8 ? Rgba{0, 1, 0, 1} : Rgba{0, 0, 0, 0}; }},
        {"36 displaced by a half lights all but the lowest quarter", 36, 16, {}, {{"displace", "0.5"}},
         [](int, int y) { return y >= 4 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0}; }},
    };
}

// Compiles the programs under test once per suite.
template <typename Base>
class WithPrograms : public Base {
protected:
    static void SetUpTestSuite()
    {
        // draw() links its program again each time. Compiling all of them here as well reports a
        // broken shader at the start of the suite.
        for (int p : {8, 16, 20, 22, 24, 30, 34, 35, 36, 39, 41})
            ASSERT_TRUE(compileProgram(p, builtInShaderSource)) << "program " << p;
    }
    static void TearDownTestSuite() { releasePrograms(); }
    void SetUp() override { resetState(); }
};

using LibraryEffectsTest = WithPrograms<::testing::TestWithParam<ExactCase>>;
using LibraryShapesTest = WithPrograms<::testing::Test>;

TEST_P(LibraryEffectsTest, DrawsExactly)
{
    const ExactCase& c = GetParam();
    // The target starts out in the sentinel colour, so a pixel that the program fails to cover
    // does not match by chance.
    Picture out = draw(c.program, c.size, c.size, c.inputs, c.settings, kSentinel);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            const Rgba want = c.expected(x, y);
            const Rgba got = out.at(x, y);
            // A fatal assertion ends the test at the first wrong pixel instead of reporting
            // hundreds of them.
            ASSERT_NEAR(want.r, got.r, 1e-5) << "pixel " << x << "," << y;
            ASSERT_NEAR(want.g, got.g, 1e-5) << "pixel " << x << "," << y;
            ASSERT_NEAR(want.b, got.b, 1e-5) << "pixel " << x << "," << y;
            ASSERT_NEAR(want.a, got.a, 1e-5) << "pixel " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Programs, LibraryEffectsTest, ::testing::ValuesIn(exactCases()),
                         [](const ::testing::TestParamInfo<ExactCase>& info) {
                             // Test names may not contain spaces or punctuation, so "30 with 2 x 1
                             // cells is black then white" becomes
                             // "30with2x1cellsisblackthenwhite".
                             std::string name;
                             for (const char* s = info.param.what; *s; ++s)
                                 if (std::isalnum(static_cast<unsigned char>(*s)))
                                     name += *s;
                             return name;
                         });

TEST_F(LibraryShapesTest, FourCornerGradientReachesTheCornerColours)
{
    const int n = 64;
    Picture out = draw(35, n, n, {}, {}, kSentinel);
    // The positions follow the order of the colours in want: bottom left, bottom right, top left,
    // top right.
    const std::pair<int, int> at[4] = {{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}};
    const Rgba want[4] = {kA, kB, kC, kD};
    for (int k = 0; k < 4; ++k) {
        const Rgba got = out.at(at[k].first, at[k].second);
        // Half a pixel in from each edge: within 1/64 of the colour range.
        EXPECT_NEAR(want[k].r, got.r, 0.02f) << "corner " << k;
        // At the lower right pixel u is 127/128 and v is 1/128. Green there is about 0.987 instead
        // of 1, which lies within the tolerance of 0.02.
        EXPECT_NEAR(want[k].g, got.g, 0.02f) << "corner " << k;
        EXPECT_NEAR(want[k].b, got.b, 0.02f) << "corner " << k;
        EXPECT_EQ(1.0f, got.a);
    }
}

// A program that discards may leave just two kinds of pixel: the colour in drawn, or what the
// target held before.
struct DiscardCase {
    const char* what;
    int program;
    int size;
    std::vector<ImageFn> inputs;
    Settings settings;
    Rgba drawn;
    bool drawsSomething;
};

TEST_F(LibraryShapesTest, DiscardingProgramsLeaveTheOtherPixelsAsTheyWere)
{
    const std::vector<DiscardCase> cases = {
        {"34 with its defaults", 34, 32, {}, {}, {1, 0, 0, 1}, true},
        {"34 in green, 3 x 2 cells", 34, 32, {}, {{"X", "3"}, {"Y", "2"}, {"color1", "0,1,0,1"}}, {0, 1, 0, 1}, true},
        {"41 over a black in0", 41, 16, {flat({0, 0, 0, 1})}, {}, {1, 0, 0, 1}, true},
        {"41 in blue, moved", 41, 16, {flat({0, 0, 0, 1})}, {{"arrow1_pos", "0.3,0.2"}, {"color1", "0,0,1,1"}},
         {0, 0, 1, 1}, true},
        {"41 over a red in0 draws nothing", 41, 16, {flat({1, 0, 0, 1})}, {}, {1, 0, 0, 1}, false},
    };
    for (const DiscardCase& c : cases) {
        Picture out = draw(c.program, c.size, c.size, c.inputs, c.settings, kSentinel);
        int drawn = 0, kept = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const Rgba p = out.at(x, y);
                // Exact comparison is possible because both colours are constants that pass
                // through unmixed. Since they differ, no pixel counts as both drawn and kept.
                const bool isDrawn = p.r == c.drawn.r && p.g == c.drawn.g && p.b == c.drawn.b && p.a == c.drawn.a;
                const bool isKept = p.r == kSentinel.r && p.g == kSentinel.g && p.b == kSentinel.b &&
                                    p.a == kSentinel.a;
                // A pixel of a third colour would mean that the program blended or wrote something
                // where it should have discarded.
                ASSERT_TRUE(isDrawn || isKept) << c.what << ": pixel " << x << "," << y << " is " << p.r << " "
                                               << p.g << " " << p.b << " " << p.a;
                drawn += isDrawn;
                kept += isKept;
            }
        // Every case must leave some pixels alone, or the test would say nothing about discarding.
        EXPECT_GT(kept, 0) << c.what;
        // The last case is the reverse: the colour it names must not appear at all, so every pixel
        // is a kept one.
        if (c.drawsSomething)
            EXPECT_GT(drawn, 0) << c.what;
        else
            EXPECT_EQ(0, drawn) << c.what;
    }
}

}  // namespace
