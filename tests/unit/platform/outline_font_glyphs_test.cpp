// Glyph extraction of the outline font without OpenGL: metrics in glyph units
// (the face's cell height), characters without glyphs, and the filled
// triangles of the tessellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/outline_font.h"

namespace {

double triangleArea(const std::vector<float>& t)
{
    double sum = 0.0;
    for (size_t i = 0; i + 5 < t.size(); i += 6) {
        double ax = t[i + 2] - t[i], ay = t[i + 3] - t[i + 1];
        double bx = t[i + 4] - t[i], by = t[i + 5] - t[i + 1];
        sum += std::abs(ax * by - ay * bx) * 0.5;
    }
    return sum;
}

// Number of triangles containing (x, y) strictly inside.
int coverage(const std::vector<float>& t, double x, double y)
{
    int hits = 0;
    for (size_t i = 0; i + 5 < t.size(); i += 6) {
        auto side = [&](int a, int b) {
            return (t[i + b] - t[i + a]) * (y - t[i + a + 1]) -
                   (t[i + b + 1] - t[i + a + 1]) * (x - t[i + a]);
        };
        double s0 = side(0, 2), s1 = side(2, 4), s2 = side(4, 0);
        if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0))
            ++hits;
    }
    return hits;
}

class OutlineGlyphsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        face_ = new FontFace();
        ASSERT_TRUE(resolveFontFace("Arial", "", face_, &error)) << error;
        glyphs_ = new OutlineGlyphs();
        ASSERT_TRUE(loadOutlineGlyphs(*face_, kFontFlatness, glyphs_, &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete glyphs_;
        delete face_;
    }
    static const GlyphShape& glyph(unsigned char c) { return glyphs_->glyphs[c]; }

    static FontFace* face_;
    static OutlineGlyphs* glyphs_;
};
FontFace* OutlineGlyphsTest::face_ = nullptr;
OutlineGlyphs* OutlineGlyphsTest::glyphs_ = nullptr;

TEST_F(OutlineGlyphsTest, ArialResolvesToAMetricCompatibleFace)
{
    const std::string& f = face_->family;
    EXPECT_TRUE(f == "Liberation Sans" || f == "Arimo" || f == "Arial") << f;
    EXPECT_GT(glyphs_->unitsPerEm, 0.0f);
}

// Arial's design: 2048 units per em, a cell of ascent 1854 + descent 434 =
// 2288 units, which its metric-compatible substitutes share. Glyph units are
// that cell, so the show's lines keep the length its scroll was laid out for.
constexpr double kArialEm = 2048.0;
constexpr double kArialCell = 2288.0;

TEST_F(OutlineGlyphsTest, GlyphUnitIsTheCellHeight)
{
    EXPECT_EQ(glyphs_->unitsPerEm, kArialEm);
    EXPECT_EQ(glyphs_->fontUnitsPerGlyphUnit, kArialCell);
}
TEST_F(OutlineGlyphsTest, CellIncrementsMatchArialWidths)
{
    struct Case {
        char c;
        double fontUnits;
    };
    const Case cases[] = {{'A', 1366}, {'B', 1366}, {'M', 1706}, {'I', 569}, {' ', 569},
                          {'0', 1139}, {'.', 569}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.c));
        EXPECT_NEAR(glyph(k.c).metrics.gmfCellIncX, k.fontUnits / kArialCell, 1e-4);
        EXPECT_EQ(glyph(k.c).metrics.gmfCellIncY, 0.0f);
    }
}

TEST_F(OutlineGlyphsTest, BlackBoxesArePlausibleFractionsOfTheCell)
{
    const GlyphMetricsFloat& m = glyph('M').metrics;
    EXPECT_NEAR(m.gmfBlackBoxY, 0.7 * kArialEm / kArialCell, 0.03);  // cap height, about 0.7 em
    EXPECT_NEAR(m.gmfptGlyphOrigin.y, m.gmfBlackBoxY, 1e-3);  // sits on the baseline
    EXPECT_GT(m.gmfptGlyphOrigin.x, 0.0f);
    EXPECT_LT(m.gmfptGlyphOrigin.x + m.gmfBlackBoxX, m.gmfCellIncX);

    // x-height below cap height; a descender reaches below the baseline.
    EXPECT_LT(glyph('x').metrics.gmfBlackBoxY, m.gmfBlackBoxY * 0.8f);
    const GlyphMetricsFloat& p = glyph('p').metrics;
    EXPECT_LT(p.gmfptGlyphOrigin.y - p.gmfBlackBoxY, -0.15f);
    // Latin-1 reaches past ASCII: E acute (233) is a real glyph taller than e.
    EXPECT_TRUE(glyph(233).hasGlyph);
    EXPECT_GT(glyph(233).metrics.gmfBlackBoxY, glyph('e').metrics.gmfBlackBoxY);
}

TEST_F(OutlineGlyphsTest, CharactersWithoutGlyphKeepTheDefaultAdvanceAndDrawNothing)
{
    int missing = 0;
    float advance = -1.0f;
    for (int c = 0; c < kFontGlyphCount; ++c) {
        const GlyphShape& g = glyph(static_cast<unsigned char>(c));
        if (g.hasGlyph)
            continue;
        SCOPED_TRACE(c);
        ++missing;
        EXPECT_TRUE(g.triangles.empty());
        EXPECT_GT(g.metrics.gmfCellIncX, 0.1f);
        EXPECT_EQ(g.metrics.gmfBlackBoxX, 0.0f);
        if (advance < 0.0f)
            advance = g.metrics.gmfCellIncX;
        EXPECT_EQ(g.metrics.gmfCellIncX, advance);  // one default glyph for all
    }
    // The C1 control range has no glyphs in a Latin face.
    EXPECT_FALSE(glyph(0x85).hasGlyph);
    EXPECT_GT(missing, 0);

    // A space is a glyph without contours: no triangles, but its own advance.
    EXPECT_TRUE(glyph(' ').hasGlyph);
    EXPECT_TRUE(glyph(' ').triangles.empty());
    // Slot 255 is never generated.
    EXPECT_FALSE(glyph(255).hasGlyph);
    EXPECT_EQ(glyph(255).metrics.gmfCellIncX, 0.0f);
    EXPECT_TRUE(glyph(255).triangles.empty());
}

TEST_F(OutlineGlyphsTest, TrianglesFillExactlyTheOutline)
{
    // I is a plain rectangle: its triangles cover its black box once.
    const GlyphShape& i = glyph('I');
    ASSERT_FALSE(i.triangles.empty());
    EXPECT_EQ(i.triangles.size() % 6, 0u);
    EXPECT_NEAR(triangleArea(i.triangles), i.metrics.gmfBlackBoxX * i.metrics.gmfBlackBoxY, 1e-5);

    // O has a hole: the centre is empty, the ring is covered exactly once.
    const GlyphShape& o = glyph('O');
    const GlyphMetricsFloat& m = o.metrics;
    double cx = m.gmfptGlyphOrigin.x + m.gmfBlackBoxX * 0.5;
    double cy = m.gmfptGlyphOrigin.y - m.gmfBlackBoxY * 0.5;
    EXPECT_EQ(coverage(o.triangles, cx, cy), 0);
    EXPECT_EQ(coverage(o.triangles, m.gmfptGlyphOrigin.x + 0.03, cy), 1);
    EXPECT_LT(triangleArea(o.triangles), 0.6 * m.gmfBlackBoxX * m.gmfBlackBoxY);

    // Every vertex of every glyph stays inside its black box.
    for (int c = 0; c < kFontGlyphCount; ++c) {
        const GlyphShape& g = glyph(static_cast<unsigned char>(c));
        const GlyphMetricsFloat& b = g.metrics;
        for (size_t k = 0; k + 1 < g.triangles.size(); k += 2) {
            ASSERT_GE(g.triangles[k], b.gmfptGlyphOrigin.x - 1e-4) << c;
            ASSERT_LE(g.triangles[k], b.gmfptGlyphOrigin.x + b.gmfBlackBoxX + 1e-4) << c;
            ASSERT_LE(g.triangles[k + 1], b.gmfptGlyphOrigin.y + 1e-4) << c;
            ASSERT_GE(g.triangles[k + 1], b.gmfptGlyphOrigin.y - b.gmfBlackBoxY - 1e-4) << c;
        }
    }
}

// The flattened curves follow the outline within the tolerance: the filled
// area of round glyphs converges as the tolerance shrinks, and a coarse
// tolerance visibly cuts the curves.
TEST_F(OutlineGlyphsTest, CurvesAreFlattenedWithinTheTolerance)
{
    std::string error;
    auto reference = std::make_unique<OutlineGlyphs>();
    ASSERT_TRUE(loadOutlineGlyphs(*face_, 1.0f / 65536.0f, reference.get(), &error)) << error;
    auto coarse = std::make_unique<OutlineGlyphs>();
    ASSERT_TRUE(loadOutlineGlyphs(*face_, 1.0f / 16.0f, coarse.get(), &error)) << error;

    for (char c : {'O', 'S', 'e', '8', '@'}) {
        SCOPED_TRACE(std::string(1, c));
        auto u = static_cast<unsigned char>(c);
        double exact = triangleArea(reference->glyphs[u].triangles);
        double fine = triangleArea(glyph(u).triangles);
        double rough = triangleArea(coarse->glyphs[u].triangles);
        // Chords lose at most (2/3) x tolerance x perimeter, and these
        // perimeters stay below 4.5 glyph units.
        EXPECT_NEAR(fine, exact, 3.0 * kFontFlatness);
        EXPECT_GT(std::abs(rough - exact), 4.0 * std::abs(fine - exact));
        EXPECT_GT(glyph(u).triangles.size(), coarse->glyphs[u].triangles.size());
    }
}

}  // namespace

namespace {

// Two squares of the same direction overlapping in a 1 x 1 corner: the
// nonzero rule fills their union, the even-odd rule leaves the overlap open.
// A square inside a square of opposite direction is a hole under both.
TEST(OutlineFontTessellation, FollowsTheFillRule)
{
    auto square = [](double x, double y, double s, bool clockwise) {
        std::vector<ContourPoint> c{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        if (clockwise)
            std::reverse(c.begin(), c.end());
        return c;
    };
    struct Case {
        const char* name;
        Contours contours;
        bool evenOdd;
        double area;
        ContourPoint probe;  // a point of the overlap or hole
        int probeHits;
    };
    const Case cases[] = {
        {"overlap, nonzero", {square(0, 0, 2, false), square(1, 1, 2, false)}, false, 7, {1.5, 1.5}, 1},
        {"overlap, even-odd", {square(0, 0, 2, false), square(1, 1, 2, false)}, true, 6, {1.5, 1.5}, 0},
        {"hole, nonzero", {square(0, 0, 4, true), square(1, 1, 2, false)}, false, 12, {2, 2}, 0},
        {"hole, even-odd", {square(0, 0, 4, true), square(1, 1, 2, false)}, true, 12, {2, 2}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<float> triangles;
        ASSERT_TRUE(tessellateContours(k.contours, 0.5, k.evenOdd, &triangles));
        EXPECT_EQ(triangles.size() % 6, 0u);
        EXPECT_NEAR(triangleArea(triangles), k.area * 0.25, 1e-6);  // scaled by 0.5 per axis
        EXPECT_EQ(coverage(triangles, k.probe.x * 0.5 + 0.01, k.probe.y * 0.5 + 0.01), k.probeHits);
    }
}

}  // namespace
