// The drawing operators: targets, clears, passes (letterboxed on the screen),
// target passes, the blur pyramid's passes and attachment lookups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "render/blur_pyramid.h"
#include "render/operators.h"
#include "render/programs.h"
#include "render/screen.h"
#include "render_test_support.h"

using namespace rendertest;

namespace {

// Writes the viewport's lower edge (from gl_FragCoord and texcoord) into red
// and green as (y + 1024) in base 256, and 1 into blue: the layout of
// program 32 (one float group at 101).
const char* kViewportProbe = R"(#version 430
in vec2 texcoord;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 101) uniform float bias = 0.0;
layout(location = 0) out vec4 o;
void main()
{
    float y0 = round(gl_FragCoord.y - texcoord.y / pixelSize.y) + 1024.0 + bias;
    o = vec4(floor(y0 / 256.0) / 255.0, mod(y0, 256.0) / 255.0, 1.0, 1.0);
}
)";

// Writes texcoord and frameIndex: the layout of program 39 (a vec4 at 200).
const char* kFrameProbe = R"(#version 430
in vec2 texcoord;
layout(location = 100) uniform int frameIndex;
layout(location = 200) uniform vec4 tint = vec4(0.0);
layout(location = 0) out vec4 o;
layout(location = 1) out vec4 o1;
void main() { o = vec4(texcoord, float(frameIndex), 1.0) + tint; o1 = vec4(7.0); }
)";

// Reads one pixel, counted from the lower left corner, of whatever framebuffer is bound for
// reading. The callers rely on framebuffer 0 being bound again by then.
std::array<uint8_t, 4> screenPixel(int x, int y)
{
    std::array<uint8_t, 4> px{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Each test starts from reset state and a graph without nodes, with just programs 32, 39 and 17
// compiled. The first two are replaced by the probes above, so pixels reveal what a pass was
// given, while 17 keeps its library source. Nodes are numbered in the order a test adds them, so
// link(type, 0, k) means output k of the node added first.
class OperatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        compile(graph, {32, 39, 17},
                lookupWith({{"program32.frag", kViewportProbe}, {"program39.frag", kFrameProbe}}));
    }
    NodeGraph graph;
};

TEST_F(OperatorTest, ScreenPassIsLetterboxed)
{
    struct Case {
        int w, h;
        int y0;           // viewport's lower edge
        float pixelH;     // 1 / letterbox height
        bool row100Drawn;  // a row below the picture in most modes
    };
    // The picture keeps the pass's 1920:810 shape at full screen width and is centred, with
    // fractions dropped. For 1600 x 900 the height is 1600 * 810 / 1920 = 675 and the edge (900 -
    // 675) / 2 = 112.5, so 112. At 3440 x 1440 the height 1451 exceeds the screen, and -5.5 is cut
    // towards zero to -5, so the picture also covers row 100.
    const Case cases[] = {
        {1920, 1080, 135, 1.0f / 810, false},
        {1280, 1024, 242, 1.0f / 540, false},
        {1600, 900, 112, 1.0f / 675, false},
        {3440, 1440, -5, 1.0f / 1451, true},
    };
    for (const Case& c : cases) {
        setScreenSize(c.w, c.h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // An unlikely viewport, so that the check after the run can tell a restored viewport from
        // one the pass set itself.
        glViewport(1, 2, 3, 4);
        auto* pass = addNode<PassNode>(graph, {prog(32), screenFb(), i(1920), i(810)});
        CallRecorder rec;
        pass->run();
        std::vector<GlCall> sizes = rec.named("glUniform2f");
        ASSERT_EQ(1u, sizes.size()) << c.w;
        EXPECT_FLOAT_EQ(1.0f / c.w, sizes[0].floats[0]) << c.w;
        EXPECT_FLOAT_EQ(c.pixelH, sizes[0].floats[1]) << c.w;
        // Row 250 lies above the largest lower edge in the table, 242, so it is inside the picture
        // in every case. Blue 255 proves that the probe drew there before red and green are
        // decoded.
        auto px = screenPixel(10, 250);
        EXPECT_EQ(255, px[2]) << c.w;
        // Undoes the probe's encoding. An edge of -5 is stored as 1019, which is red 3 and green
        // 251, and 3 * 256 + 251 - 1024 gives -5 again. The offset of 1024 is what lets a negative
        // edge survive in unsigned bytes.
        EXPECT_EQ(c.y0, px[0] * 256 + px[1] - 1024) << c.w;
        EXPECT_EQ(c.row100Drawn ? 255 : 0, screenPixel(10, 100)[2]) << c.w;
        EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), viewport());
        EXPECT_EQ(0, drawFramebuffer());
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(0, current);
    }
}

// Draws a 12 x 6 pass into a 20 x 10 target, so that the size inputs and the target's own size
// cannot be mistaken for each other.
TEST_F(OperatorTest, TargetPassUsesItsSizeInputsAndRestoresState)
{
    auto* target = addNode<TargetNode>(graph, {i(20), i(10), i(1), i(0)},
                                       {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    // Has to run before the clear and the pass, because both get the framebuffer name from this
    // node's output 0, which the run fills in.
    target->run();
    auto* clear = addNode<ClearNode>(graph, {f(0), f(0), f(0), i(0), link(ParamType::Framebuffer, 0, 0),
                                             link(ParamType::Int, 0, 1), link(ParamType::Int, 0, 2)});
    // Blackens the entire target first, so blue found later can come only from the pass.
    clear->run();
    auto* pass = addNode<PassNode>(graph, {prog(32), link(ParamType::Framebuffer, 0, 0), i(12), i(6)});
    // With a framebuffer other than 0 bound beforehand, a pass that simply bound the screen at its
    // end would fail the restore check.
    RenderTarget other(4, 4, 1, false);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, other.framebufferName());
    glViewport(0, 0, 4, 4);
    CallRecorder rec;
    pass->run();
    std::vector<GlCall> sizes = rec.named("glUniform2f");
    ASSERT_EQ(1u, sizes.size());
    EXPECT_EQ((std::vector<float>{1.0f / 12, 1.0f / 6}), sizes[0].floats);
    EXPECT_EQ(static_cast<GLint>(other.framebufferName()), drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 4, 4}), viewport());

    int w = 0, h = 0;
    std::vector<float> px = readTexture(target->target()->colorTexture(0), 0, &w, &h);
    ASSERT_EQ(20, w);
    // The pixels are rows of four floats, lowest row first, and + 2 picks blue. For (11, 5) the
    // index is (5 * 20 + 11) * 4 + 2 = 446.
    auto blue = [&](int x, int y) { return px[(static_cast<size_t>(y) * w + x) * 4 + 2]; };
    // (11, 5) is the last pixel inside the 12 x 6 viewport. Its right and upper neighbours must
    // still hold the cleared 0, which pins the viewport to the exact pixel.
    EXPECT_EQ(1.0f, blue(11, 5));
    EXPECT_EQ(0.0f, blue(12, 5));
    EXPECT_EQ(0.0f, blue(11, 6));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(OperatorTest, PassWithoutFramebufferOrProgramDrawsNothing)
{
    struct Case {
        const char* what;
        In program;
        In framebuffer;
        bool bindsFramebuffer;
    };
    // A framebuffer input can be unusable in two ways: its value is -1 although it has a source,
    // or its source is -1. The last case has a usable framebuffer but no program.
    const Case cases[] = {
        {"framebuffer -1", prog(32), {ParamType::Framebuffer, intToWord(-1), kScreenSource}, false},
        {"no source", prog(32), {ParamType::Framebuffer, 0, -1}, false},
        {"negative program", prog(-1), screenFb(), true},
    };
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        setScreenSize(kScreenSize, kScreenSize);
        auto* pass = addNode<PassNode>(graph, {c.program, c.framebuffer, i(8), i(8)});
        CallRecorder rec;
        pass->run();
        EXPECT_TRUE(rec.calls().empty()) << c.what;
        // An 8 x 8 picture fills a square screen, so a pass that did draw would leave the probe's
        // blue in the centre.
        EXPECT_EQ(0, screenPixel(128, 128)[2]) << c.what;
        EXPECT_EQ(0, drawFramebuffer());
    }
}

// Records, at the pixel-size upload that comes just before a pass draws, the
// texture bound on unit 0: what the pass samples there.
struct SampledTextureSpy {
    // Static because the replacement has to be a plain function with OpenGL's signature, which
    // leaves no room for an object pointer.
    static inline GLuint sampled = 0;
    static inline PFNGLUNIFORM2FPROC real = nullptr;
    static void APIENTRY uniform2f(GLint location, GLfloat x, GLfloat y)
    {
        GLint active = 0, bound = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        // The binding query answers for the active unit only, so unit 0 is selected for the query
        // and the previous unit put back. Otherwise the spy would disturb the texture state of the
        // pass it watches.
        gl.glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        gl.glActiveTexture(static_cast<GLenum>(active));
        sampled = static_cast<GLuint>(bound);
        // Passes the call on, so the program still receives its pixel size and the draw is
        // unchanged.
        real(location, x, y);
    }
    // Swaps the entry in the shared gl table until the destructor puts it back. Only one spy may
    // live at a time: a second would save uniform2f as the real function, which would then call
    // itself without end.
    SampledTextureSpy()
    {
        sampled = 0;
        real = gl.glUniform2f;
        gl.glUniform2f = uniform2f;
    }
    ~SampledTextureSpy() { gl.glUniform2f = real; }
};

// The show's scene bloom draws into the target whose colour texture it reads
// as in_raw. Reading the texture being drawn into is undefined in OpenGL, so
// the pass samples a copy taken just before the draw.
TEST_F(OperatorTest, PassSamplesACopyOfTheTextureItDrawsInto)
{
    // The fill colour below consists of fractions that binary floats hold exactly, so the copy can
    // be compared without a tolerance.
    RenderTarget target(8, 8, 1, false);
    target.begin();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.end();
    glClearColor(0, 0, 0, 1);
    const GLuint drawnInto = target.colorTexture(0);
    // An unlinked framebuffer with the screen's marker counts as a source.
    const In framebuffer{ParamType::Framebuffer, target.framebufferName(), kScreenSource};
    auto* pass = addNode<PassNode>(graph, {prog(17), tex(drawnInto), framebuffer, i(8), i(8)});

    SampledTextureSpy spy;
    pass->run();
    // Zero would mean that the upload was never seen or that unit 0 had no texture, and the
    // inequality below would then pass without proving anything.
    ASSERT_NE(0u, SampledTextureSpy::sampled);
    EXPECT_NE(drawnInto, SampledTextureSpy::sampled) << "the pass samples the texture it draws into";
    // The copy holds the picture as it was before the draw.
    const std::vector<float> copy = readTexture(SampledTextureSpy::sampled, 0);
    ASSERT_EQ(copy.size(), 8u * 8u * 4u);
    for (size_t k = 0; k < copy.size(); k += 4)
        ASSERT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}),
                  std::vector<float>(copy.begin() + long(k), copy.begin() + long(k) + 4));

    // A pass that samples some other texture gets that texture itself.
    GLuint other = makeTexture(8, 8, {{1, 1, 1, 1}});
    // Input 1 is the texture the pass samples. Changing it on the same node shows that the
    // decision to copy is made anew in each run.
    pass->inputs[1].value = other;
    pass->run();
    EXPECT_EQ(other, SampledTextureSpy::sampled);
    deleteTexture(other);
}

TEST_F(OperatorTest, ClearCoversTheWholeFramebufferAndRunsEveryFrame)
{
    auto* target = addNode<TargetNode>(graph, {i(8), i(4), i(1), i(1)},
                                       {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    target->run();
    // The colour comes first, then the depth switch, the framebuffer and a viewport size. Blue is
    // 2.0 to show that the target stores values above 1 unclamped.
    auto* clear = addNode<ClearNode>(graph, {f(0.25f), f(0.5f), f(2.0f), i(1), link(ParamType::Framebuffer, 0, 0),
                                             i(2), i(2)});
    // Lowered by hand so that the check after the run proves that run() itself raises it.
    clear->forcedRun = false;
    glViewport(5, 6, 7, 8);
    clear->run();
    EXPECT_TRUE(clear->forcedRun);
    EXPECT_EQ(0, drawFramebuffer());
    EXPECT_EQ((std::array<GLint, 4>{5, 6, 7, 8}), viewport());
    std::vector<float> px = readTexture(target->target()->colorTexture(0), 0);
    // Not limited by the 2 x 2 viewport: the far corner is cleared too.
    const size_t last = px.size() - 4;
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 2.0f, 1.0f}), std::vector<float>(px.begin() + last, px.end()));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target->target()->framebufferName());
    float depth = 0;
    // Reads depth at the far corner of the 8 x 4 target, again outside the 2 x 2 viewport. The
    // target has a depth buffer because its fourth input is 1.
    glReadPixels(7, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(1.0f, depth);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Without a framebuffer source nothing happens and the flag stays clear.
    auto* idle = addNode<ClearNode>(graph, {f(1), f(1), f(1), i(0), {ParamType::Framebuffer, 0, -1}, i(2), i(2)});
    // This node would clear to white, so a red value of 0 on the blackened screen shows that it
    // did nothing.
    idle->forcedRun = false;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    idle->run();
    EXPECT_FALSE(idle->forcedRun);
    EXPECT_EQ(0, screenPixel(0, 0)[0]);
}

// A rejected request reports -1 as the framebuffer but leaves the size outputs and the existing
// target alone, so a later valid request of the old shape finds that target again.
TEST_F(OperatorTest, TargetNodeValidatesAndReusesItsTarget)
{
    auto* node = addNode<TargetNode>(graph, {i(8), i(4), i(1), i(0)},
                                     {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    node->run();
    const int32_t first = node->outputInt(0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(8, node->outputInt(1));
    EXPECT_EQ(4, node->outputInt(2));
    struct Bad {
        int32_t w, h, count;
    };
    // The count must lie between 1 and 16, and both sides must be positive. Each entry breaks one
    // of these rules and keeps the other values valid.
    for (Bad b : {Bad{8, 4, 17}, Bad{8, 4, 0}, Bad{0, 4, 1}, Bad{8, -1, 1}}) {
        node->inputs[0].value = intToWord(b.w);
        node->inputs[1].value = intToWord(b.h);
        node->inputs[2].value = intToWord(b.count);
        node->run();
        EXPECT_EQ(-1, node->outputInt(0));
        EXPECT_EQ(8, node->outputInt(1));  // size outputs keep their values
        ASSERT_NE(nullptr, node->target());  // the old target lives on
    }
    node->inputs[0].value = intToWord(8);
    node->inputs[1].value = intToWord(4);
    node->inputs[2].value = intToWord(1);
    node->run();
    EXPECT_EQ(first, node->outputInt(0));
    node->inputs[3].value = intToWord(1);  // depth wanted now: a new target
    node->run();
    EXPECT_TRUE(node->target()->hasDepth());
    // Only the colour count changes here, which is also enough to get a different target.
    node->inputs[2].value = intToWord(3);
    node->run();
    EXPECT_EQ(3, node->target()->colorCount());
}

TEST_F(OperatorTest, TargetPassPublishesTextureOutputsInOrder)
{
    // The frame counter reaches the probe as frameIndex, which it writes into blue.
    graph.frameCounter = 5;
    auto* size = addNode<TargetNode>(graph, {i(99), i(99), i(1), i(0)},
                                     {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    size->run();
    // Input 1 is linked (to output 4 of node 0, which holds 0); its stored word is 4.
    auto* node = addNode<TargetPassNode>(graph,
                                         {prog(39), {ParamType::Int, intToWord(4), 0}, i(2), f(0), f(0), f(0), f(0)},
                                         {ParamType::Texture, ParamType::Int, ParamType::Texture});
    node->run();
    const RenderTarget* t = node->target();
    ASSERT_NE(nullptr, t);
    // The colour count follows the number of outputs, so the Int output in the middle counts too.
    // The names, however, go to Texture outputs only: output 2 gets colour texture 1, not 2, and
    // output 1 keeps its 0.
    EXPECT_EQ(3, t->colorCount());
    // The stored value, not the linked one, sizes the target.
    EXPECT_EQ(4, t->width());
    EXPECT_EQ(2, t->height());
    EXPECT_EQ(static_cast<int32_t>(t->colorTexture(0)), node->outputInt(0));
    EXPECT_EQ(0, node->outputInt(1));
    EXPECT_EQ(static_cast<int32_t>(t->colorTexture(1)), node->outputInt(2));

    std::vector<float> px = readTexture(t->colorTexture(0), 0);
    EXPECT_FLOAT_EQ(0.125f, px[0]);  // texcoord of the first pixel centre: 0.5 / 4
    EXPECT_FLOAT_EQ(0.25f, px[1]);
    EXPECT_FLOAT_EQ(5.0f, px[2]);    // frameIndex
    EXPECT_EQ(7.0f, readTexture(t->colorTexture(1), 0)[0]);

    // A negative program clears to opaque black.
    node->inputs[0].value = intToWord(-1);
    // Size and output count are unchanged, so the node keeps its target and t stays valid for the
    // read below.
    node->run();
    std::vector<float> black = readTexture(t->colorTexture(0), 0);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), std::vector<float>(black.begin(), black.begin() + 4));
    EXPECT_EQ(0, drawFramebuffer());
}

TEST_F(OperatorTest, TargetPassWithMoreOutputsThanATargetHoldsKeepsItsTarget)
{
    auto* node = addNode<TargetPassNode>(graph, {prog(39), i(2), i(2)});
    // Set by hand to two more outputs than a target has colour textures. The marker 4242 shows
    // which outputs the run wrote: the first 16 get names and the last two stay untouched.
    node->outputCount = 18;
    for (int j = 0; j < 18; ++j) {
        node->outputs[j].type = static_cast<int32_t>(ParamType::Texture);
        node->outputs[j].value = 4242;
    }
    node->run();
    const RenderTarget* first = node->target();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(RenderTarget::kMaxColorTextures, first->colorCount());
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(static_cast<int32_t>(first->colorTexture(j)), node->outputInt(j)) << j;
    EXPECT_EQ(4242, node->outputInt(16));
    EXPECT_EQ(4242, node->outputInt(17));
    // Stores the name rather than relying on the pointer, which would dangle if the second run
    // replaced the target.
    const GLuint texture = first->colorTexture(0);
    node->run();
    // Not re-created on every run.
    EXPECT_EQ(texture, node->target()->colorTexture(0));
}

TEST_F(OperatorTest, PyramidDrawsTwoPassesPerLevelUntilOnePixel)
{
    struct Case {
        int w, h;
        int passes;
        std::vector<std::array<float, 2>> pixelSizes;  // per level
    };
    // Each level halves both sides, rounding down but not below 1, and takes two passes. 30 x 12
    // goes through 15 x 6, 7 x 3 and 3 x 1 to 1 x 1: five levels, ten passes. 600 x 2 would need
    // ten levels to reach one pixel but stops after eight, at 4 x 1, hence sixteen passes.
    const std::vector<Case> cases = {
        {64, 64, 14, {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {1, 1, 2, {{1, 1}}},
        {30, 12, 10, {{30, 12}, {15, 6}, {7, 3}, {3, 1}, {1, 1}}},
        {600, 2, 16, {{600, 2}, {300, 1}, {150, 1}, {75, 1}, {37, 1}, {18, 1}, {9, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        GLuint source = makeTexture(c.w, c.h, {{1, 1, 1, 1}});
        auto* node = addNode<PyramidNode>(graph, {prog(17), i(c.w), i(c.h), tex(source)}, {ParamType::Texture});
        CallRecorder rec;
        node->run();
        std::vector<int32_t> levels, passes;
        std::vector<std::array<float, 2>> sizes;
        // Sorts the recorded uploads by location: 750 carries the level, 751 the pass within it (0
        // or 1) and 1000 the pixel size. The size is uploaded as a reciprocal, so it is inverted
        // to compare with whole pixels.
        for (const GlCall& call : rec.calls()) {
            if (call.name == "glUniform1i" && call.location == 750)
                levels.push_back(call.ints[0]);
            if (call.name == "glUniform1i" && call.location == 751)
                passes.push_back(call.ints[0]);
            if (call.name == "glUniform2f" && call.location == 1000)
                sizes.push_back({1.0f / call.floats[0], 1.0f / call.floats[1]});
        }
        EXPECT_EQ(c.passes, static_cast<int>(passes.size())) << c.w << "x" << c.h;
        for (size_t k = 0; k < passes.size(); ++k)
            EXPECT_EQ(static_cast<int32_t>(k % 2), passes[k]);
        ASSERT_EQ(c.pixelSizes.size(), sizes.size());
        for (size_t k = 0; k < sizes.size(); ++k) {
            EXPECT_FLOAT_EQ(c.pixelSizes[k][0], sizes[k][0]) << "level " << k;
            EXPECT_FLOAT_EQ(c.pixelSizes[k][1], sizes[k][1]) << "level " << k;
            // Level and size are both uploaded once per level, not once per pass, so the two lists
            // share the index k.
            EXPECT_EQ(static_cast<int32_t>(k), levels[k]);
        }
        // The result is the first target's texture, with every level readable.
        EXPECT_EQ(static_cast<int32_t>(node->firstTarget()->colorTexture(0)), node->outputInt(0));
        glBindTexture(GL_TEXTURE_2D, node->firstTarget()->colorTexture(0));
        GLint base = -1, max = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &max);
        EXPECT_EQ(0, base);
        // The same limit of 8 is expected at every size, even for 1 x 1. It is an upper bound for
        // sampling, not the number of levels the texture has.
        EXPECT_EQ(8, max);
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(static_cast<GLint>(GL_TEXTURE0), active);
        EXPECT_EQ(0, drawFramebuffer());
        deleteTexture(source);
    }
}

// The progress bar behind the first frame steps inside a pyramid's run: after
// each target, each mip chain and each pass, as many times as it counts on.
TEST_F(OperatorTest, PyramidStepsAfterEachTargetChainAndPass)
{
    // Handed to the hook as its context pointer. The hook looks at the node's targets, so node
    // must be set before the run starts.
    struct Seen {
        PyramidNode* node = nullptr;
        std::vector<std::pair<bool, bool>> targets;  // first, second made
        std::vector<GLint> programs;                 // current at each step
    } seen;
    // 600 x 2 takes the full eight levels, so the run makes the largest number of steps: two
    // targets, two mip chains and sixteen passes, 20 in all.
    GLuint source = makeTexture(600, 2, {{1, 1, 1, 1}});
    seen.node = addNode<PyramidNode>(graph, {prog(17), i(600), i(2), tex(source)}, {ParamType::Texture});
    setPyramidPassHook(
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            s->targets.push_back({s->node->firstTarget() != nullptr, s->node->secondTarget() != nullptr});
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            s->programs.push_back(program);
            gl.glUseProgram(0);  // as a step that draws the bar does
        },
        &seen);
    seen.node->run();
    ASSERT_EQ(size_t(kPyramidSteps), seen.targets.size());
    // The first three steps follow the first target, its mip chain and the second target, so the
    // second target appears only at the third step.
    EXPECT_EQ(std::make_pair(true, false), seen.targets[0]);
    EXPECT_EQ(std::make_pair(true, false), seen.targets[1]);
    EXPECT_EQ(std::make_pair(true, true), seen.targets[2]);

    // Later runs step only after their sixteen passes, each drawn with the
    // pyramid's program although the step before it changed the program.
    seen.programs.clear();
    seen.node->run();
    // The hook outlives the node's run and holds a pointer to the local seen, so it must be
    // removed before this test returns.
    setPyramidPassHook(nullptr, nullptr);
    ASSERT_EQ(16u, seen.programs.size());
    for (size_t k = 0; k < seen.programs.size(); ++k)
        EXPECT_NE(0, seen.programs[k]) << "pass " << k;
    deleteTexture(source);
}

// A negative program skips the passes and leaves the output alone, but both targets are still
// created with their mip chains.
TEST_F(OperatorTest, PyramidWithoutProgramMakesTargetsButDrawsNothing)
{
    auto* node = addNode<PyramidNode>(graph, {prog(-1), i(8), i(8), tex(0)}, {ParamType::Texture});
    node->setOutputInt(0, 1234);
    CallRecorder rec;
    node->run();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(1234, node->outputInt(0));
    ASSERT_NE(nullptr, node->secondTarget());
    glBindTexture(GL_TEXTURE_2D, node->secondTarget()->colorTexture(0));
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(1, w);  // full mip chain: 8, 4, 2, 1
}

TEST_F(OperatorTest, AttachmentLookup)
{
    auto* target = addNode<TargetNode>(graph, {i(4), i(4), i(1), i(0)},
                                       {ParamType::Framebuffer, ParamType::Int, ParamType::Int});
    target->run();
    // The expected results separate two kinds of nothing: 0 when the framebuffer is valid but has
    // no texture at that attachment, as with the screen, and -1 when the index or the framebuffer
    // itself is unusable.
    struct Case {
        const char* what;
        int32_t index;
        In framebuffer;
        int32_t expected;  // -2: the target's texture
    };
    const Case cases[] = {
        {"attachment 0", 0, link(ParamType::Framebuffer, 0, 0), -2},
        {"nothing attached", 1, link(ParamType::Framebuffer, 0, 0), 0},
        {"negative index", -1, link(ParamType::Framebuffer, 0, 0), -1},
        {"framebuffer -1", 0, {ParamType::Framebuffer, intToWord(-1), kScreenSource}, -1},
        {"no source", 0, {ParamType::Framebuffer, 0, -1}, -1},
        {"screen", 0, screenFb(), 0},
    };
    for (const Case& c : cases) {
        auto* node = addNode<AttachmentNode>(graph, {i(c.index), c.framebuffer, i(4), i(4)}, {ParamType::Texture});
        // 999 is none of the fixed expected values, so a lookup that returned early without
        // writing its output would be noticed.
        node->setOutputInt(0, 999);
        node->run();
        // The texture's name is known only once the target has run, so the table uses -2 as a
        // placeholder that is resolved here.
        const int32_t expected =
            c.expected == -2 ? static_cast<int32_t>(target->target()->colorTexture(0)) : c.expected;
        EXPECT_EQ(expected, node->outputInt(0)) << c.what;
        EXPECT_EQ(0, drawFramebuffer()) << c.what;
    }
}

}  // namespace
