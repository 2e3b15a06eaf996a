// The four programs the show draws with, run through their operators on
// small images: the blur pyramid (17), the bloom composite (18), the grade
// (28) and the scene (33).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/operators.h"
#include "render/programs.h"
#include "render_test_support.h"

using namespace rendertest;

namespace {

class ShowProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        compile(graph, {17, 18, 28, 33}, lookupWith({}));
    }

    // A TargetPassNode of program p over a w x h target with these parameters;
    // returns the result's level 0.
    std::vector<float> drawTargetPass(int p, int w, int h, std::vector<In> parameters)
    {
        auto* node = addNode<TargetPassNode>(graph, {prog(p), i(w), i(h)}, {ParamType::Texture});
        for (const In& in : parameters)
            node->inputs[node->inputCount++] = NodeInput{in.source, in.value, static_cast<int32_t>(in.type)};
        node->run();
        return readTexture(static_cast<GLuint>(node->outputInt(0)), 0);
    }

    NodeGraph graph;
};

TEST_F(ShowProgramTest, BlurPyramidKeepsAConstantImageConstantAtEveryLevel)
{
    const Rgba c{0.25f, 0.5f, 4.0f, 0.3f};
    GLuint source = makeTexture(64, 64, {c});
    auto* node = addNode<PyramidNode>(graph, {prog(17), i(64), i(64), tex(source)}, {ParamType::Texture});
    node->run();
    const GLuint result = static_cast<GLuint>(node->outputInt(0));
    for (int level = 0; level <= 6; ++level) {
        int w = 0, h = 0;
        std::vector<float> px = readTexture(result, level, &w, &h);
        ASSERT_EQ(std::max(64 >> level, 1), w);
        for (size_t k = 0; k < px.size(); k += 4) {
            ASSERT_NEAR(c.r, px[k], 1e-5) << "level " << level << " texel " << k / 4;
            ASSERT_NEAR(c.g, px[k + 1], 1e-5) << "level " << level;
            ASSERT_NEAR(c.b, px[k + 2], 1e-4) << "level " << level;
            ASSERT_EQ(1.0f, px[k + 3]) << "level " << level;
        }
    }
    deleteTexture(source);
}

// A CPU copy of the blur steps as described: per level L a horizontal pass
// (reading level L-1, or the source at L = 0, one level-L pixel per tap) and
// a vertical one (reading level L), 17 taps, sigma 1.2 at level 0 and 2.4
// above, bilinear reads with mirrored repeat.
struct Plane {
    int w = 0, h = 0;
    std::vector<double> v;  // rows bottom-up
    double texel(int x, int y) const
    {
        // Mirrored repeat has a period of two widths.
        const auto mirror = [](int i, int n) {
            const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
            return m < n ? m : 2 * n - 1 - m;
        };
        return v[static_cast<size_t>(mirror(y, h)) * w + mirror(x, w)];
    }
    double bilinear(double u, double t) const
    {
        const double x = u * w - 0.5, y = t * h - 0.5;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
               fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
    }
};

Plane gaussianPass(const Plane& in, int w, int h, int level, bool vertical)
{
    const double sigma = level == 0 ? 1.2 : 2.4;
    Plane out{w, h, std::vector<double>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0, weights = 0;
            for (int i = -8; i <= 8; ++i) {
                const double u = (x + 0.5) / w + (vertical ? 0.0 : i / double(w));
                const double t = (y + 0.5) / h + (vertical ? i / double(h) : 0.0);
                const double weight = std::exp(-double(i * i) / (2 * sigma * sigma));
                sum += weight * in.bilinear(u, t);
                weights += weight;
            }
            out.v[static_cast<size_t>(y) * w + x] = sum / weights;
        }
    return out;
}

// An image with detail in both directions (a fixed pseudo-random pattern):
// a constant survives any normalised kernel, this one only the right one.
TEST_F(ShowProgramTest, BlurPyramidTakesTheGaussianStepsOfEachLevel)
{
    constexpr int kSize = 32;
    Plane source{kSize, kSize, {}};
    uint32_t seed = 12345;
    std::vector<float> rgba;
    for (int k = 0; k < kSize * kSize; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const float r = static_cast<float>((seed >> 8) / double(1 << 24));
        source.v.push_back(r);
        rgba.insert(rgba.end(), {r, 1 - r, 0.5f, 1.0f});
    }
    GLuint texture = makeTexture(kSize, kSize, {{0, 0, 0, 1}});
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);

    auto* node = addNode<PyramidNode>(graph, {prog(17), i(kSize), i(kSize), tex(texture)}, {ParamType::Texture});
    node->run();
    const GLuint result = static_cast<GLuint>(node->outputInt(0));

    Plane previous = source;
    for (int level = 0; level <= 3; ++level) {
        const int size = kSize >> level;
        const Plane horizontal = gaussianPass(previous, size, size, level, false);
        const Plane expected = gaussianPass(horizontal, size, size, level, true);
        int w = 0, h = 0;
        const std::vector<float> px = readTexture(result, level, &w, &h);
        ASSERT_EQ(size, w);
        ASSERT_EQ(size, h);
        for (int k = 0; k < size * size; ++k) {
            ASSERT_NEAR(expected.v[size_t(k)], px[size_t(k) * 4], 2e-4) << "level " << level << " texel " << k;
            ASSERT_NEAR(1.0 - expected.v[size_t(k)], px[size_t(k) * 4 + 1], 2e-4) << "level " << level;
        }
        previous = expected;
    }
    deleteTexture(texture);
}

TEST_F(ShowProgramTest, BloomWithFlatShapeAndNoTintAddsThePlainMeanOfTheLevels)
{
    // A glow texture whose eight levels each hold one value.
    std::vector<Rgba> levels;
    float sum = 0;
    for (int l = 0; l < 8; ++l) {
        const float v = 0.1f * static_cast<float>(l + 1);
        levels.push_back({v, 2 * v, 0, 1});
        sum += v;
    }
    GLuint glow = makeTexture(128, 128, levels);
    GLuint raw = makeTexture(128, 128, {{0.5f, 0.25f, 1.0f, 0.75f}});
    const float amount = 2.0f;
    std::vector<float> out = drawTargetPass(18, 128, 128, {tex(raw), tex(glow), f(amount), f(0), f(0)});
    const float mean = sum / 8;
    // raw + the finest level + amount x mean of all eight.
    const float expected[4] = {0.5f + 0.1f + amount * mean, 0.25f + 0.2f + amount * 2 * mean, 1.0f, 0.75f};
    for (size_t k = 0; k < out.size(); k += 4)
        for (int ch = 0; ch < 4; ++ch)
            ASSERT_NEAR(expected[ch], out[k + ch], 1e-4) << "texel " << k / 4 << " channel " << ch;
    deleteTexture(glow);
    deleteTexture(raw);
}

// Inputs of program 28 after the texture: neutral grading with the gain given.
std::vector<In> neutralGrade(float gain)
{
    return {f(1), f(1), f(1),  f(1), f(1), f(1),  f(gain), f(gain), f(gain),
            f(1), f(0), f(1), f(1), f(1), f(1),
            f(1), f(1), f(1),  f(1), f(1), f(1),  f(0), f(0),
            f(0), f(0), f(0)};
}

TEST_F(ShowProgramTest, GradeMapsEightToJustBelowOneWithinTheDither)
{
    GLuint input = makeTexture(16, 16, {{8, 8, 8, 1}});
    std::vector<In> params = {tex(input)};
    for (const In& in : neutralGrade(1.0f))
        params.push_back(in);
    graph.frameCounter = 17;
    std::vector<float> out = drawTargetPass(28, 16, 16, params);
    const double target = std::pow(0.9999, 1.0 / 2.2);
    const double ditherBound = 0.7 / 64 + 1e-4;
    double mean = 0;
    for (size_t k = 0; k < out.size(); k += 4) {
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_NEAR(target, out[k + ch], ditherBound) << "texel " << k / 4;
            mean += out[k + ch];
        }
        ASSERT_EQ(1.0f, out[k + 3]);
    }
    mean /= static_cast<double>(out.size() / 4 * 3);
    // The dither is centred: the mean stays close to 0.9999^(1/2.2).
    EXPECT_NEAR(target, mean, 0.003);
    deleteTexture(input);
}

TEST_F(ShowProgramTest, GradeTurnsANonFiniteGainIntoBlack)
{
    GLuint input = makeTexture(8, 8, {{0.5f, 2.0f, 8.0f, 1}});
    for (float gain : {std::nanf(""), INFINITY}) {
        std::vector<In> params = {tex(input)};
        for (const In& in : neutralGrade(gain))
            params.push_back(in);
        std::vector<float> out = drawTargetPass(28, 8, 8, params);
        for (size_t k = 0; k < out.size(); k += 4)
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_TRUE(std::isfinite(out[k + ch])) << "gain " << gain;
                // Black: the gamma-encoded floor (about 0.002) plus the dither.
                ASSERT_LT(out[k + ch], 0.01f) << "gain " << gain;
            }
    }
    deleteTexture(input);
}

TEST_F(ShowProgramTest, SceneShowsSkyAboveTheHorizonAndTheGridOnTheFloor)
{
    // The eye stands at (10, 2, 0), away from the trough and the cube
    // (cam_pos is offset by (0, 2, -10)), 3 above the floor.
    const float fog[3] = {0.1f, 0.2f, 0.4f};
    const int w = 160, h = 80;
    auto scene = [&](float dirY, float dirZ, float upY, float upZ) {
        return drawTargetPass(33, w, h,
                              {f(10), f(0), f(10), f(0), f(dirY), f(dirZ), f(0), f(upY), f(upZ), f(60), f(fog[0]),
                               f(fog[1]), f(fog[2]), f(1), f(0), f(1), f(0)});
    };
    auto at = [&](const std::vector<float>& px, int x, int y, int ch) {
        return px[(static_cast<size_t>(y) * w + x) * 4 + ch];
    };

    // Looking along -z: the top rows look up into the open sky, 0.7 x fogColor.
    std::vector<float> ahead = scene(0, -1, 1, 0);
    for (int y = h - 10; y < h; ++y)
        for (int x = 0; x < w; x += 7)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(0.7f * fog[ch], at(ahead, x, y, ch), 0.01f) << x << "," << y;

    // Looking straight down: lines of lineColor (magenta, no green) one unit
    // apart, between dark cells.
    std::vector<float> down = scene(-1, 0, 0, -1);
    int lit = 0, dark = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float r = at(down, x, y, 0), g = at(down, x, y, 1), b = at(down, x, y, 2);
            ASSERT_LT(g, 0.05f) << x << "," << y;
            if (r > 0.6f && b > 0.6f)
                ++lit;
            if (r < 0.1f && b < 0.1f)
                ++dark;
        }
    }
    // About 0.2 of the floor is line (0.1 in x plus 0.1 in z), the rest cells.
    EXPECT_GT(lit, w * h / 10);
    EXPECT_GT(dark, w * h / 2);
}

TEST_F(ShowProgramTest, CompositeIntoItsOwnSourceReadsTheImageBeforeTheDraw)
{
    // The show's bloom pass samples the texture of the framebuffer it draws
    // into; every pixel must read its value from before the draw.
    auto* target = addNode<TargetNode>(graph, {i(32), i(16), i(1), i(0)},
                                       {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    target->run();
    const GLuint scene = target->target()->colorTexture(0);
    auto* clear = addNode<ClearNode>(graph, {f(0.5f), f(1.0f), f(2.0f), i(0), link(ParamType::Framebuffer, 0, 0),
                                             link(ParamType::Int, 0, 1), link(ParamType::Int, 0, 2)});
    clear->run();
    GLuint glow = makeTexture(32, 16, std::vector<Rgba>(6, {0.25f, 0.25f, 0.25f, 1}));
    auto* pass = addNode<PassNode>(graph, {prog(18), tex(scene), tex(glow), f(1), f(0), f(0),
                                           link(ParamType::Framebuffer, 0, 0), link(ParamType::Int, 0, 1),
                                           link(ParamType::Int, 0, 2)});
    pass->run();
    std::vector<float> out = readTexture(scene, 0);
    for (size_t k = 0; k < out.size(); k += 4) {
        ASSERT_NEAR(1.0f, out[k], 1e-5);      // 0.5 + 0.25 glow + 0.25 bloom
        ASSERT_NEAR(1.5f, out[k + 1], 1e-5);
        ASSERT_NEAR(2.5f, out[k + 2], 1e-5);
    }
    deleteTexture(glow);
}

}  // namespace
