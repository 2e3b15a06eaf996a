// TextNode driven through a NodeGraph: it draws into the framebuffer a
// linked node provides, where its inputs say, and leaves the viewport and the
// draw framebuffer as it found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gl/project/text_gl_fixture.h"
#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/text_node.h"

namespace {

// Stands in for a TargetNode: outputs a framebuffer, its width and height.
class FramebufferSource : public Node {
public:
    FramebufferSource(int32_t fb, int32_t width, int32_t height)
    {
        // The order matters: TextGraph links inputs 7, 8 and 9 of the text node to outputs 0, 1
        // and 2 of this node. The last field is -1 here, where the text node's own outputs hold
        // the index of an input.
        outputCount = 3;
        outputs[0] = {intToWord(fb), static_cast<int32_t>(ParamType::Framebuffer), -1};
        outputs[1] = {intToWord(width), static_cast<int32_t>(ParamType::Int), -1};
        outputs[2] = {intToWord(height), static_cast<int32_t>(ParamType::Int), -1};
    }
};

// The fields stand in the order of the text node's inputs 0 to 6. Tests also rely on this order
// for aggregate initialisation: TextParams{-0.9f, -0.5f, 1.0f} sets x, y and size and keeps the
// default colour and no centring.
struct TextParams {
    float x = -0.5f;
    float y = -0.7f;
    float size = 2.0f;
    float r = 1.0f, g = 0.5f, b = 0.25f;
    float centre = 0.0f;
};

// A graph of [FramebufferSource, TextNode] wired like the show's text rows.
class TextGraph {
public:
    TextGraph(int32_t fb, int32_t width, int32_t height, const char* s, const TextParams& p)
    {
        // The source has to be appended first, because the links below name it as node 0.
        graph.append(new FramebufferSource(fb, width, height));
        // Registration comes before createNode, which is asked for the Text kind by number on the
        // next line.
        registerTextOperator();
        Node* node = createNode(static_cast<int32_t>(NodeKind::Text));
        // The cast gives null if another class was created. The constructor then stops before
        // wiring, and the tests assert that text is not null.
        text = dynamic_cast<TextNode*>(node);
        graph.append(node);
        if (!text)
            return;
        text->text = s;
        text->inputCount = 10;
        text->outputCount = 3;
        const float values[7] = {p.x, p.y, p.size, p.r, p.g, p.b, p.centre};
        // Source -1 marks an input as unlinked; its value field then holds the bits of the float
        // itself.
        for (int i = 0; i < 7; ++i)
            text->inputs[i] = {-1, floatToWord(values[i]), static_cast<int32_t>(ParamType::Float)};
        const ParamType types[3] = {ParamType::Framebuffer, ParamType::Int, ParamType::Int};
        // For a linked input the value field holds an output index instead: input 7 takes the
        // framebuffer from output 0 of node 0, input 8 the width and input 9 the height. The
        // node's three outputs carry the same types and refer back to inputs 7 to 9.
        for (int i = 0; i < 3; ++i) {
            text->inputs[7 + i] = {0, static_cast<uint32_t>(i), static_cast<int32_t>(types[i])};
            text->outputs[i] = {0, static_cast<int32_t>(types[i]), 7 + i};
        }
    }

    // The counter goes up after the evaluation, so the first call runs as frame 0.
    // RestoresViewportAndDrawFramebuffer compares lastRunFrame with its loop index on that basis.
    void evaluate()
    {
        graph.evaluateFrame();
        ++graph.frameCounter;
    }

    NodeGraph graph;
    TextNode* text = nullptr;
};

class TextNodeTest : public TextGlTest {};

TEST_F(TextNodeTest, RegisteredKindCreatesTextNodes)
{
    // This test builds no TextGraph, so it registers the kind itself and does not depend on the
    // order of the tests.
    registerTextOperator();
    // No graph receives this node, so the test owns it.
    std::unique_ptr<Node> node(createNode(static_cast<int32_t>(NodeKind::Text)));
    auto* text = dynamic_cast<TextNode*>(node.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, nullptr);
    // The flag starts out set. DrawsOnlyIntoALinkedFramebuffer shows that a frame without drawing
    // clears it.
    EXPECT_TRUE(text->forcedRun);
}

// Target 128 x 64 (aspect 2), size 2: one glyph unit is 64 pixels both ways, so the
// capital I keeps its proportions and its columns follow from its metrics.
TEST_F(TextNodeTest, CapitalILandsWhereTheMatrixPutsIt)
{
    TestFramebuffer target(128, 64);
    ASSERT_TRUE(target.complete());
    TextParams p;
    TextGraph tg(static_cast<int32_t>(target.name()), 128, 64, "I", p);
    ASSERT_NE(tg.text, nullptr);
    tg.evaluate();
    const std::vector<uint8_t> px = target.pixels();

    const GlyphMetricsFloat& m = metrics('I');
    // Vertically, size 2 times half the height of 64 pixels gives 64. Horizontally, 2 divided by
    // the aspect 2 is 1, times half the width of 128, which is 64 again.
    const double perUnit = 64.0;
    // x = -0.5 puts the pen at column 32 and y = -0.7 puts the baseline at row 9.6. The glyph
    // origin is the upper left corner of the black box, so the bottom edge is found by going down
    // from the top.
    const double left = (p.x + 1.0) * 0.5 * 128 + m.gmfptGlyphOrigin.x * perUnit;
    const double right = left + m.gmfBlackBoxX * perUnit;
    const double top = (p.y + 1.0) * 0.5 * 64 + m.gmfptGlyphOrigin.y * perUnit;
    const double bottom = top - m.gmfBlackBoxY * perUnit;
    // The glyph must be wide enough to hold several pixel centres and must not be cut off at the
    // top, otherwise the spans below would prove little.
    ASSERT_GT(right - left, 4.0);
    ASSERT_LT(top, 64.0);

    auto lit = [&](int col, int row) {
        const uint8_t* q = &px[(static_cast<size_t>(row) * 128 + col) * 4];
        return q[0] | q[1] | q[2];
    };
    // A pixel is covered when its centre is inside; skip centres on an edge.
    auto expectSpan = [](double lo, double hi, int n, auto&& covered, const char* what) {
        int count = 0;
        for (int i = 0; i < n; ++i) {
            double c = i + 0.5;
            // Within 0.05 pixels of an edge, rounding may decide the coverage either way.
            if (std::abs(c - lo) < 0.05 || std::abs(c - hi) < 0.05)
                continue;
            bool inside = c > lo && c < hi;
            EXPECT_EQ(covered(i) != 0, inside) << what << " " << i;
            count += inside;
        }
        // Without this a span that contains no pixel centre would pass unnoticed.
        EXPECT_GT(count, 0) << what;
    };
    const int midRow = static_cast<int>((top + bottom) * 0.5);
    const int midCol = static_cast<int>((left + right) * 0.5);
    expectSpan(left, right, 128, [&](int col) { return lit(col, midRow); }, "column");
    expectSpan(bottom, top, 64, [&](int row) { return lit(midCol, row); }, "row");

    // In the colour of inputs 3..5, fully opaque.
    const uint8_t* q = &px[(static_cast<size_t>(midRow) * 128 + midCol) * 4];
    // 0.5 x 255 is 127.5, which may round to either side, and 0.25 x 255 is 63.75; hence the
    // tolerance of 1 on green and blue.
    EXPECT_EQ(q[0], 255);
    EXPECT_NEAR(q[1], 128, 1);
    EXPECT_NEAR(q[2], 64, 1);
    EXPECT_EQ(q[3], 255);
    // Drawing asks to draw again in every frame.
    EXPECT_TRUE(tg.text->forcedRun);
}

TEST_F(TextNodeTest, RestoresViewportAndDrawFramebuffer)
{
    TestFramebuffer target(64, 32);
    TestFramebuffer other(32, 32);
    TextGraph tg(static_cast<int32_t>(target.name()), 64, 32, "IAI", TextParams{-0.9f, -0.5f, 1.0f});
    ASSERT_NE(tg.text, nullptr);

    // The second pass shows that the node draws again in the next frame, not just once.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // Clearing also binds framebuffer 0, so it has to come before the binding of the other
        // framebuffer. It also makes the lit pixels below belong to this frame alone.
        target.clear();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, other.name());
        // Values that match neither the target's size nor the window's, so a viewport that was
        // merely reset would show.
        glViewport(3, 4, 20, 10);
        tg.evaluate();
        EXPECT_EQ(tg.text->lastRunFrame, frame);

        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), other.name());
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 3);
        EXPECT_EQ(viewport[1], 4);
        EXPECT_EQ(viewport[2], 20);
        EXPECT_EQ(viewport[3], 10);
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);

        // Reading pixels binds framebuffer 0 too, so this follows the state queries. The empty
        // second framebuffer shows that nothing went to whatever happened to be bound.
        EXPECT_GT(TestFramebuffer::litPixels(target.pixels()), 20);
        EXPECT_EQ(TestFramebuffer::litPixels(other.pixels()), 0);
    }
}

// Only a linked framebuffer input of type framebuffer draws; otherwise the
// node draws nowhere, not even on the screen (framebuffer 0), and does not
// ask to run again.
TEST_F(TextNodeTest, DrawsOnlyIntoALinkedFramebuffer)
{
    TestFramebuffer target(64, 64);
    enum class Wiring { Linked, UnlinkedZero, ScreenMarkerZero, WrongType, LinkedMinusOne };
    struct Case {
        const char* name;
        Wiring wiring;
        bool draws;
    };
    const Case cases[] = {
        {"linked", Wiring::Linked, true},
        {"unlinked, holds 0", Wiring::UnlinkedZero, false},
        {"screen marker source, holds 0", Wiring::ScreenMarkerZero, false},
        {"linked, not of framebuffer type", Wiring::WrongType, false},
        {"linked to -1", Wiring::LinkedMinusOne, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // For LinkedMinusOne the link itself stays intact and the bad name arrives through the
        // source's output.
        const int32_t fb = k.wiring == Wiring::LinkedMinusOne ? -1 : static_cast<int32_t>(target.name());
        TextGraph tg(fb, 64, 64, "IAI", TextParams{-0.9f, -0.5f, 1.0f});
        ASSERT_NE(tg.text, nullptr);
        // The framebuffer input. The width and height inputs stay linked in every case, so only
        // this one decides.
        NodeInput& in = tg.text->inputs[7];
        if (k.wiring == Wiring::UnlinkedZero || k.wiring == Wiring::ScreenMarkerZero) {
            in.source = k.wiring == Wiring::UnlinkedZero ? -1 : kScreenSource;
            in.value = 0;
        }
        if (k.wiring == Wiring::WrongType)
            in.type = static_cast<int32_t>(ParamType::Int);

        target.clear();
        // The screen is cleared for each case too, since it must come out black even when the node
        // does draw.
        TestFramebuffer::clearFramebuffer(0);
        tg.evaluate();
        EXPECT_EQ(TestFramebuffer::litPixels(target.pixels()) > 20, k.draws);
        EXPECT_EQ(TestFramebuffer::litPixels(
                      TestFramebuffer::readFramebuffer(0, kWindowSize, kWindowSize)),
                  0);
        EXPECT_EQ(tg.text->forcedRun, k.draws);
    }
}

// Through feedback: the scale keeps glyphs square on a wide target, and only
// a centre input above 0.5 centres.
TEST_F(TextNodeTest, ScalesByAspectAndCentresAboveOneHalf)
{
    TestFramebuffer target(16, 16);  // nothing is rasterised in feedback mode
    const int32_t fb = static_cast<int32_t>(target.name());
    // The size reaches the node only as input values. Feedback coordinates follow the viewport, so
    // a 1920 x 810 result can be measured with a 16 x 16 target bound.
    auto capture = [&](float centre, int width, int height) {
        TextGraph tg(fb, width, height, "AB", TextParams{0.0f, 0.0f, 0.262f, 1, 1, 1, centre});
        std::vector<Vertex> v = captureVertices([&] { tg.evaluate(); });
        EXPECT_FALSE(v.empty());
        return v;
    };
    auto minX = [](const std::vector<Vertex>& v) {
        return std::min_element(v.begin(), v.end(), [](Vertex a, Vertex b) { return a.x < b.x; })->x;
    };
    auto span = [](const std::vector<Vertex>& v, bool horizontal) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end(), [&](Vertex a, Vertex b) {
            return horizontal ? a.x < b.x : a.y < b.y;
        });
        return horizontal ? hi->x - lo->x : hi->y - lo->y;
    };

    // 1920 x 810: horizontal scale 0.262 / 2.3703704 = 0.110531, so one glyph unit
    // is 0.262 x 405 = 106.11 pixels in both directions.
    const std::vector<Vertex> plain = capture(0.0f, 1920, 810);
    const float perUnit = 0.262f * 405.0f;
    // The ink runs from the left edge of A, at its origin x, to the right edge of B, whose pen
    // position is the advance of A. The advance of B plays no part.
    const float wide = metrics('B').gmfptGlyphOrigin.x + metrics('B').gmfBlackBoxX +
                       metrics('A').gmfCellIncX - metrics('A').gmfptGlyphOrigin.x;
    EXPECT_NEAR(span(plain, true), wide * perUnit, 0.05f);
    const float high = std::max(metrics('A').gmfBlackBoxY, metrics('B').gmfBlackBoxY);
    EXPECT_NEAR(span(plain, false), high * perUnit, 0.05f);
    // x = 0 is the middle of 1920 pixels, column 960, and the A starts at its origin offset from
    // there.
    EXPECT_NEAR(minX(plain), 960.0f + metrics('A').gmfptGlyphOrigin.x * perUnit, 0.05f);

    const float shift = (metrics('A').gmfCellIncX + metrics('B').gmfCellIncX) * 0.5f * perUnit;
    struct Case {
        float centre;
        bool centred;
    };
    // The limit itself does not centre, and NaN does not either, because a greater-than comparison
    // with NaN is false.
    const Case cases[] = {{0.5f, false}, {0.51f, true}, {1.0f, true},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.centre);
        EXPECT_NEAR(minX(capture(k.centre, 1920, 810)), minX(plain) - (k.centred ? shift : 0.0f),
                    0.05f);
    }
}

// A row with places of its own draws each page with its first character at
// its place, whatever the spaces of its string say; centred, the row moves
// left by half of where it ends.
TEST_F(TextNodeTest, PagesAreDrawnFromTheirPlaces)
{
    TestFramebuffer target(16, 16);
    const int32_t fb = static_cast<int32_t>(target.name());
    const float perUnit = 0.262f * 405.0f;
    const float place = 5.5f;  // no whole number of spaces after "A"
    const float end = place + metrics('B').gmfCellIncX;
    for (const float centre : {0.0f, 1.0f}) {
        SCOPED_TRACE(centre);
        TextGraph tg(fb, 1920, 810, "A    B", TextParams{0.0f, 0.0f, 0.262f, 1, 1, 1, centre});
        ASSERT_TRUE(tg.text);
        tg.text->pages = {{"A", 0.0f}, {"B", place}};
        tg.text->pagesEnd = end;
        const std::vector<Vertex> v = captureVertices([&] { tg.evaluate(); });
        const float start = 960.0f - (centre > 0.5f ? end * 0.5f * perUnit : 0.0f);
        const float half = start + place * 0.5f * perUnit;  // between the two pages
        float a = 1e9f, b = 1e9f;
        for (const Vertex& p : v)
            (p.x < half ? a : b) = std::min(p.x < half ? a : b, p.x);
        EXPECT_NEAR(a, start + metrics('A').gmfptGlyphOrigin.x * perUnit, 0.05f);
        EXPECT_NEAR(b, start + (place + metrics('B').gmfptGlyphOrigin.x) * perUnit, 0.05f);
    }
}

}  // namespace
