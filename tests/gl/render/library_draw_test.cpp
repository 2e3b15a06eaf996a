// Drawing one library program on its own (what --render-program does): the
// outputs a program declares, NAME=VALUE settings checked against the linked
// program, the test image on the samplers, the draw itself, and the float to
// 8-bit conversion of the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "render/library_draw.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/uniform_settings.h"
#include "render_test_support.h"
#include "shaders/shader_sources.h"

using namespace rendertest;

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

TEST(LibraryDrawTest, OnlyEightToFortyOneAreFullscreenPrograms)
{
    // 7 and 42 are the neighbours just outside the range; 8 and 41 below are its two ends.
    for (int p : {-1, 0, 5, 7, 42, 100})
        EXPECT_FALSE(isFullscreenProgram(p)) << p;
    for (int p : {8, 17, 33, 41})
        EXPECT_TRUE(isFullscreenProgram(p)) << p;
    EXPECT_STREQ("program33.frag", fragmentStageFile(33));
    EXPECT_STREQ("program06.frag", fragmentStageFile(7));  // 6 and 7 share it
    // A number past the end of the table yields null, not some default file name.
    EXPECT_EQ(nullptr, fragmentStageFile(42));
}

TEST(LibraryDrawTest, OutputCountFollowsTheDeclaredOutputs)
{
    // Programs with more than one colour output; every other one has one.
    const std::vector<std::pair<int, int>> multi = {{12, 2}, {27, 2}, {29, 3}, {38, 4}, {40, 2}};
    // The list names only the exceptions; each program from 8 to 41 that is not in it must declare
    // exactly one output.
    for (int p = kFirstFullscreenProgram; p < kProgramCount; ++p) {
        int want = 1;
        for (auto [q, n] : multi)
            if (q == p)
                want = n;
        const char* source = assembledShaderSource(fragmentStageFile(p));
        ASSERT_NE(nullptr, source) << p;
        EXPECT_EQ(want, fragmentOutputCount(source)) << "program " << p;
    }
    EXPECT_EQ(0, fragmentOutputCount("#version 430\nvoid main() {}\n"));
    // Two outputs at locations 2 and 0 count as 3, the highest location plus one. The order of the
    // declarations and the space before the parenthesis make no difference.
    EXPECT_EQ(3, fragmentOutputCount("layout(location=2) out vec4 c;\nlayout (location = 0) out vec4 a;\n"));
}

TEST(LibraryDrawTest, PixelsBecomeClampedEightBitRowsTopDown)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2 x 2, rows bottom-up: the bottom row first.
    const std::vector<float> rgba = {-1.0f, 0.5f, 2.0f, 1.0f,  nan, 1.0f, 0.0f, 0.0f,
                                     0.2f, 0.4f, 0.6f, 0.0f,   1.0f, 0.999f, 0.001f, 1.0f};
    // The second input row comes out first and alpha is dropped. 0.2 x 255 is 51, 0.999 x 255 is
    // 254.7 and rounds to 255, and 0.5 x 255 is 127.5 and becomes 128. -1 and NaN become 0, and 2
    // is clamped to 255.
    const std::vector<uint8_t> want = {51, 102, 153,  255, 255, 0,
                                       0, 128, 255,   0, 255, 0};
    EXPECT_EQ(want, toRgb8TopDown(rgba, 2, 2));
    // 3 x 2 pixels need 24 floats but there are 16; a size mismatch gives an empty result.
    EXPECT_TRUE(toRgb8TopDown(rgba, 3, 2).empty());
}

// Compiles a few programs once for the suite. Program 33 is left out on purpose:
// RefusesWhatItCannotDraw needs a fullscreen program that has not been compiled.
class LibraryDrawGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        releasePrograms();  // only these, whatever ran before
        for (int p : {16, 22, 30, 34, 39, 41})
            ASSERT_TRUE(compileProgram(p, builtInShaderSource)) << "program " << p;
    }
    static void TearDownTestSuite() { releasePrograms(); }
    void SetUp() override { resetState(); }

    // Passes both the linked program and its assembled source to the resolver. A test that does
    // not care about notes leaves them null.
    static bool resolve(int p, const Settings& settings, std::vector<UniformValue>* out, std::string* error,
                        std::vector<std::string>* notes = nullptr)
    {
        return resolveUniformSettings(p, programObject(p), assembledShaderSource(fragmentStageFile(p)), settings,
                                      out, notes, error);
    }
};

TEST_F(LibraryDrawGlTest, SettingsAreCheckedAgainstTheProgramsUniforms)
{
    struct Case {
        int program;
        Settings settings;
        const char* error;  // null: accepted
    };
    // The accepted rows come first and show that blanks around numbers are allowed. 1e99 is
    // refused because it exceeds the largest float, about 3.4e38, and "1," because nothing follows
    // the comma. In the last row one valid setting does not rescue an invalid one.
    const std::vector<Case> cases = {
        {30, {{"X", "3"}, {"Y", " 2.5 "}}, nullptr},
        {34, {{"color1", "0,1,0.5,1"}, {"shift", "0.1, -0.2"}}, nullptr},
        {22, {{"numInputs", "2"}}, nullptr},
        {30, {{"Z", "1"}}, "program 30 has no uniform 'Z' (it has X, Y)"},
        {34, {{"color1", "1,0,0"}},
         "uniform 'color1' of program 34 is a vec4 and needs 4 comma-separated numbers, got '1,0,0'"},
        {30, {{"X", "1,2"}}, "uniform 'X' of program 30 is a float and needs one number, got '1,2'"},
        {30, {{"X", "eight"}}, "uniform 'X' of program 30 is a float and needs one number, got 'eight'"},
        {30, {{"X", "nan"}}, "needs one number"},
        {30, {{"X", "1e99"}}, "needs one number"},
        {34, {{"shift", "1,"}}, "needs 2 comma-separated numbers"},
        {22, {{"numInputs", "1.5"}}, "uniform 'numInputs' of program 22 is an int and needs one whole number"},
        {41, {{"in0", "1"}}, "uniform 'in0' of program 41 is a sampler, image or matrix and cannot be set"},
        {39, {{"color", "1,1,1,1"}, {"colour", "1"}}, "program 39 has no uniform 'colour' (it has color)"},
    };
    for (const Case& c : cases) {
        std::vector<UniformValue> values;
        std::string error;
        const bool ok = resolve(c.program, c.settings, &values, &error);
        if (!c.error) {
            EXPECT_TRUE(ok) << "program " << c.program << ": " << error;
            // An accepted list gives one value for each setting.
            EXPECT_EQ(c.settings.size(), values.size());
        } else {
            // The message names the last setting, so a new row should keep its faulty setting at
            // the end.
            EXPECT_FALSE(ok) << "program " << c.program << " accepted " << c.settings.back().first;
            // Matching a part of the message lets a row give just the piece that matters.
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
    }
}

TEST_F(LibraryDrawGlTest, ResolvedValuesCarryLocationTypeAndNumbers)
{
    std::vector<UniformValue> values;
    std::string error;
    ASSERT_TRUE(resolve(34, {{"color1", "0,1,0.5,1"}, {"rotate", "-2"}}, &values, &error)) << error;
    // The values keep the order of the settings, not of the locations: color1 at 204 comes before
    // rotate at 203.
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(204, values[0].location);
    EXPECT_EQ(4, values[0].components);
    EXPECT_FALSE(values[0].integer);
    // Index 2 is the third number of "0,1,0.5,1".
    EXPECT_EQ(0.5f, values[0].values[2]);
    EXPECT_EQ(203, values[1].location);
    EXPECT_EQ(-2.0f, values[1].values[0]);

    // The list still holds the two earlier results. Finding the int at index 0 shows that the
    // resolver starts the list afresh.
    ASSERT_TRUE(resolve(22, {{"numInputs", "3"}}, &values, &error)) << error;
    EXPECT_TRUE(values[0].integer);
    EXPECT_EQ(101, values[0].location);
}

TEST_F(LibraryDrawGlTest, ADeclaredUniformThatIsNotReadIsAcceptedWithANote)
{
    // A fragment stage with a declared but unused uniform: the linker may
    // drop it, and then setting it must not be an error.
    const char* source =
        "#version 430\n"
        "layout(location = 200) uniform vec4 color = vec4(1.0);\n"
        "layout(location = 201) uniform float unused = 2.0;\n"
        "layout(location = 0) out vec4 out0;\n"
        "void main() { out0 = color; }\n";
    // This replaces the suite's program 39 with the source above until the last line of the test
    // puts the built-in one back.
    ASSERT_TRUE(compileProgram(39, lookupWith({{"program39.frag", source}})));
    std::vector<UniformValue> values;
    std::vector<std::string> notes;
    std::string error;
    // The resolver gets the same text that was compiled, since a uniform the linker dropped can be
    // found only in the source.
    EXPECT_TRUE(resolveUniformSettings(39, programObject(39), source, {{"unused", "1"}}, &values, &notes, &error))
        << error;
    ASSERT_EQ(1u, values.size());
    // Whether an unused uniform survives linking is up to the driver, so the test asks the driver
    // and accepts both outcomes.
    if (gl.glGetUniformLocation(programObject(39), "unused") < 0) {
        // OpenGL silently ignores a value set at location -1, so the entry can stay in the list
        // and be applied like the others.
        EXPECT_EQ(-1, values[0].location);
        ASSERT_EQ(1u, notes.size());
        EXPECT_EQ("program 39 does not read its uniform 'unused'; setting it changes nothing", notes[0]);
    } else {
        EXPECT_EQ(201, values[0].location);
    }
    // A wrong arity is still an error for it.
    EXPECT_FALSE(resolveUniformSettings(39, programObject(39), source, {{"unused", "1,2"}}, &values, &notes, &error));
    // Other tests in this suite draw with program 39 and need its built-in source.
    ASSERT_TRUE(compileProgram(39, builtInShaderSource));
}

TEST_F(LibraryDrawGlTest, DrawsTheFirstOutputWithTheSettingsAtTheGivenSize)
{
    TestImage image;
    std::vector<UniformValue> values;
    std::string error;
    ASSERT_TRUE(resolve(39, {{"color", "0,0.5,1,0.25"}}, &values, &error)) << error;
    LibraryPicture picture;
    // Width and height differ, so a swap of the two would show in the picture.
    ASSERT_TRUE(drawLibraryProgram(39, 5, 3, values, image.name(), &picture, &error)) << error;
    EXPECT_EQ(5, picture.width);
    EXPECT_EQ(3, picture.height);
    EXPECT_EQ(1, picture.outputCount);
    ASSERT_EQ(5u * 3u * 4u, picture.rgba.size());
    // 0, 0.5, 1 and 0.25 are exact in binary floating point, so the pixels can be compared without
    // a tolerance. The alpha of 0.25 must arrive as given, without having been blended into the
    // colours.
    for (size_t k = 0; k < picture.rgba.size(); k += 4) {
        EXPECT_EQ(0.0f, picture.rgba[k]);
        EXPECT_EQ(0.5f, picture.rgba[k + 1]);
        EXPECT_EQ(1.0f, picture.rgba[k + 2]);
        EXPECT_EQ(0.25f, picture.rgba[k + 3]);
    }
    // The draw must leave no program current for the code that follows it.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
}

TEST_F(LibraryDrawGlTest, SamplersSeeTheTestImage)
{
    // The flip of the test image at its own size reads level 0 at texel
    // centres: texel (x, 255 - y) lands at pixel (x, y).
    TestImage image;
    LibraryPicture picture;
    std::string error;
    const int n = TestImage::kSize;
    ASSERT_TRUE(drawLibraryProgram(16, n, n, {}, image.name(), &picture, &error)) << error;
    // Steps of 5 and 3 take a sparse grid of pixels, which keeps the number of comparisons low.
    for (int y = 0; y < n; y += 5)
        for (int x = 0; x < n; x += 3) {
            float want[4];
            // Row y of the picture comes from row n - 1 - y of the image: with n = 256, pixel row
            // 0 shows texel row 255.
            TestImage::texel(x, n - 1 - y, want);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(want[c], picture.rgba[(static_cast<size_t>(y) * n + x) * 4 + c], 1e-5)
                    << "pixel " << x << "," << y << " channel " << c;
        }
}

TEST_F(LibraryDrawGlTest, DiscardedPixelsStayTransparentBlack)
{
    TestImage image;
    LibraryPicture picture;
    std::string error;
    // 34 discards outside its scales; the target starts transparent black.
    ASSERT_TRUE(drawLibraryProgram(34, 32, 32, {}, image.name(), &picture, &error)) << error;
    int drawn = 0, cleared = 0;
    for (size_t k = 0; k < picture.rgba.size(); k += 4) {
        // The default colour of program 34 is opaque red. Exact comparison works because a pixel
        // is either that constant or the untouched clear colour.
        const bool red = picture.rgba[k] == 1 && picture.rgba[k + 1] == 0 && picture.rgba[k + 2] == 0 &&
                         picture.rgba[k + 3] == 1;
        const bool zero = picture.rgba[k] == 0 && picture.rgba[k + 1] == 0 && picture.rgba[k + 2] == 0 &&
                          picture.rgba[k + 3] == 0;
        ASSERT_TRUE(red || zero) << "pixel " << k / 4;
        drawn += red;
        cleared += zero;
    }
    // Both counts must be positive, or a picture that is all red or all clear would pass.
    EXPECT_GT(drawn, 0);
    EXPECT_GT(cleared, 0);
}

TEST_F(LibraryDrawGlTest, RefusesWhatItCannotDraw)
{
    TestImage image;
    LibraryPicture picture;
    GLint maxSize = 0;
    // The limit depends on the driver, so the row that goes one past it is built at run time.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        int program, width, height;
        const char* error;
    };
    // The rows cover a number below and one above the fullscreen range, a valid number without a
    // compiled program, an empty width, and sizes that are too large on one side or in total.
    const std::vector<Case> cases = {
        {5, 8, 8, "program 5 is not a fullscreen program"},
        {42, 8, 8, "program 42 is not a fullscreen program"},
        {33, 8, 8, "program 33 is not compiled"},
        {39, 0, 8, "the size 0x8 is outside what the driver draws"},
        {39, 8, maxSize + 1, "is outside what the driver draws"},
        {39, 8192, 8193, "the size 8192x8193"},  // too many pixels, or above the driver's limit
    };
    for (const Case& c : cases) {
        std::string error;
        // The same picture object is passed to every call; this test looks only at the result and
        // the message.
        EXPECT_FALSE(drawLibraryProgram(c.program, c.width, c.height, {}, image.name(), &picture, &error))
            << c.error;
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

}  // namespace
