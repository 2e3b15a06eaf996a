// DrawOutlineText with the process-wide font: per-glyph advances, centring,
// line pitch, and the state it must leave as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gl/project/text_gl_fixture.h"

namespace {

// One glyph unit (the font's cell height) becomes kScale units of normalised
// height; the window is 64 pixels, so one glyph unit is kScale x 32 pixels.
constexpr float kScale = 0.2f;
constexpr float kPixelsPerUnit = kScale * TextGlTest::kWindowSize / 2.0f;

class DrawOutlineTextTest : public TextGlTest {
protected:
    std::vector<Vertex> draw(const char* s, bool centre, float x = -0.6f, float y = 0.5f)
    {
        return captureVertices([&] {
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            glScalef(kScale, kScale, 1.0f);
            DrawOutlineText(s, centre);
            glPopMatrix();
        });
    }

    // `actual` is `expected` moved by (dx, dy) pixels, vertex for vertex.
    static void expectShifted(const std::vector<Vertex>& expected, const std::vector<Vertex>& actual,
                              float dx, float dy)
    {
        ASSERT_EQ(expected.size(), actual.size());
        ASSERT_FALSE(expected.empty());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(actual[i].x, expected[i].x + dx, 2e-3) << "vertex " << i;
            ASSERT_NEAR(actual[i].y, expected[i].y + dy, 2e-3) << "vertex " << i;
        }
    }

    static std::vector<Vertex> slice(const std::vector<Vertex>& v, size_t from, size_t count)
    {
        return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + count)};
    }
};

TEST_F(DrawOutlineTextTest, EachGlyphAdvancesByItsCellIncrement)
{
    const std::vector<Vertex> one = draw("I", false);
    ASSERT_FALSE(one.empty());
    // The glyph itself sits at the pen position plus its origin.
    float left = std::min_element(one.begin(), one.end(), [](Vertex a, Vertex b) {
                     return a.x < b.x;
                 })->x;
    EXPECT_NEAR(left, (-0.6f + 1.0f) * 32.0f + metrics('I').gmfptGlyphOrigin.x * kPixelsPerUnit, 2e-3);

    // Byte 1 has no glyph but keeps an advance; list 255 draws and moves nothing.
    struct Case {
        const char* text;
        float advance;  // ems between the two I's
    };
    const Case cases[] = {
        {"II", metrics('I').gmfCellIncX},
        {"I\x01I", metrics('I').gmfCellIncX + metrics(1).gmfCellIncX},
        {"I\xffI", metrics('I').gmfCellIncX},
        {"IAI", metrics('I').gmfCellIncX + metrics('A').gmfCellIncX},
    };
    EXPECT_GT(metrics(1).gmfCellIncX, 0.1f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::vector<Vertex> all = draw(k.text, false);
        ASSERT_GE(all.size(), 2 * one.size());
        expectShifted(one, slice(all, 0, one.size()), 0.0f, 0.0f);
        expectShifted(one, slice(all, all.size() - one.size(), one.size()),
                      k.advance * kPixelsPerUnit, 0.0f);
    }
}

TEST_F(DrawOutlineTextTest, CentringShiftsALineLeftByHalfItsAdvances)
{
    const std::vector<Vertex> plain = draw("AB", false, 0.0f);
    const std::vector<Vertex> centred = draw("AB", true, 0.0f);
    float half = (metrics('A').gmfCellIncX + metrics('B').gmfCellIncX) * 0.5f;
    expectShifted(plain, centred, -half * kPixelsPerUnit, 0.0f);
}

TEST_F(DrawOutlineTextTest, NewlinesStartLinesOnePitchLower)
{
    const float pitch = 1.3f * metrics('M').gmfBlackBoxY * kPixelsPerUnit;
    EXPECT_NEAR(metrics('M').gmfBlackBoxY, 0.62f, 0.03f);  // about 0.7 em in cell units
    struct Case {
        const char* text;
        const char* lastLine;
        int lines;  // of pitch between the first and the last line
    };
    const Case cases[] = {
        {"AB\nAB", "AB", 1},
        {"AB\nI", "I", 1},
        {"AB\n\nAB", "AB", 2},  // an empty line still moves down
    };
    for (bool centre : {false, true}) {
        const std::vector<Vertex> first = draw("AB", centre);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.text) + (centre ? " centred" : ""));
            const std::vector<Vertex> last = draw(k.lastLine, centre);
            const std::vector<Vertex> all = draw(k.text, centre);
            ASSERT_EQ(all.size(), first.size() + last.size());
            expectShifted(first, slice(all, 0, first.size()), 0.0f, 0.0f);
            // Each line centres on x by its own width.
            expectShifted(last, slice(all, first.size(), last.size()), 0.0f, -k.lines * pitch);
        }
    }
}

TEST_F(DrawOutlineTextTest, NullAndEmptyStringsDrawNothing)
{
    for (const char* s : {static_cast<const char*>(nullptr), "", "\n", " "}) {
        SCOPED_TRACE(s ? s : "(null)");
        EXPECT_TRUE(draw(s, true).empty());
    }
}

TEST_F(DrawOutlineTextTest, RestoresMatrixAndListBase)
{
    glListBase(7);
    glTranslatef(0.25f, -0.5f, 0.0f);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    DrawOutlineText("AB\nC\n", true);
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 7);
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glListBase(0);
}

}  // namespace
