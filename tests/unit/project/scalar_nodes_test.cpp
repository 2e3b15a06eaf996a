// The scalar operators on small graphs driven by a fixed clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/operators.h"
#include "project/scalar_nodes.h"

namespace {

// Runs Add, Multiply, Time and Group nodes in tiny graphs and checks the exact values they output.
// Each test appends nodes, fills their inputs as constants or links, then either calls run() on
// one node or sets a root and evaluates whole frames. The graph and the clock are members of the
// fixture, so every test starts with a fresh pair. A test that needs time must first point the
// graph at the clock, and frame tests move the frame counter themselves.
class ScalarNodes : public ::testing::Test {
protected:
    void SetUp() override { registerAnimationOperators(); }

    // Links and rootIndex name nodes by their place in the graph, so the order of add() calls
    // matters: the first node added is 0, the next is 1. Inputs are only counted here; the caller
    // fills them before the node runs.
    Node* add(NodeKind kind, int inputs, int outputs)
    {
        Node* n = createNode(static_cast<int32_t>(kind));
        n->inputCount = inputs;
        n->outputCount = outputs;
        for (int j = 0; j < outputs; ++j)
            n->outputs[j].type = static_cast<int32_t>(ParamType::Float);
        graph.append(n);
        return n;
    }
    // Source -1 marks the input as unlinked, and the value word then holds the bits of the float.
    static void constant(Node* n, int i, float v)
    {
        n->inputs[i] = {-1, floatToWord(v), static_cast<int32_t>(ParamType::Float)};
    }
    // For a linked input the same value word holds the index of the source's output instead of a
    // number.
    static void link(Node* n, int i, int32_t source, uint32_t output, ParamType type = ParamType::Float)
    {
        n->inputs[i] = {source, output, static_cast<int32_t>(type)};
    }

    NodeGraph graph;
    FixedClock clock;
};

TEST_F(ScalarNodes, RegistryCreatesTheScalarKinds)
{
    // The unique_ptr frees each node, as none of them enters a graph. The temporary lives until
    // the whole expectation has been evaluated, so the raw pointer from get() is still valid in
    // the cast.
    auto create = [](NodeKind kind) { return std::unique_ptr<Node>(createNode(static_cast<int32_t>(kind))); };
    EXPECT_NE(dynamic_cast<GroupNode*>(create(NodeKind::Group).get()), nullptr);
    EXPECT_NE(dynamic_cast<AddNode*>(create(NodeKind::Add).get()), nullptr);
    EXPECT_NE(dynamic_cast<MultiplyNode*>(create(NodeKind::Multiply).get()), nullptr);
    EXPECT_NE(dynamic_cast<TimeNode*>(create(NodeKind::Time).get()), nullptr);
}

TEST_F(ScalarNodes, AddAndMultiplyComputeInSinglePrecision)
{
    struct Case {
        NodeKind kind;
        float a, b, expected;
    };
    const Case cases[] = {
        {NodeKind::Add, 0.05f, -0.86800003f, -0.818f},
        {NodeKind::Add, 2.6910002f, -0.86800003f, 1.8230002f},  // the scroll's resting 1.823
        {NodeKind::Multiply, 256.0f, 0.263f, 67.328f},
        {NodeKind::Multiply, 9.0f, 0.5f, 4.5f},
    };
    for (const Case& c : cases) {
        Node* n = add(c.kind, 2, 1);
        constant(n, 0, c.a);
        constant(n, 1, c.b);
        // Called directly, so no root or frame is needed. The comparison below is exact: a result
        // one rounding step away fails.
        n->run();
        EXPECT_EQ(n->outputFloat(0), c.expected) << c.a << " and " << c.b;
    }
}

TEST_F(ScalarNodes, TimeNodeReadsTheGraphClock)
{
    struct Case {
        uint32_t frames;
        float expected;
    };
    // One unit of time is 22050 frames, so 44100 frames read 2.0. The last case divides 2^32
    // rather than 2^32 - 1, because a float rounds the two to the same value.
    const Case cases[] = {
        {0, 0.0f},
        {44100, 2.0f},
        {22050 * 256, 256.0f},
        // Unsigned: past 2^31 the time stays positive.
        {0x80000000u, 97391.55f},
        {0xFFFFFFFFu, static_cast<float>(4294967296.0 / 22050.0)},
    };
    graph.clock = &clock;
    Node* time = add(NodeKind::Time, 0, 1);
    for (const Case& c : cases) {
        clock.set(c.frames);
        time->run();
        EXPECT_FLOAT_EQ(time->outputFloat(0), c.expected) << c.frames << " frames";
        EXPECT_GT(time->outputFloat(0), -0.5f);
    }
}

TEST_F(ScalarNodes, TimeNodeWithoutAClockReadsZero)
{
    Node* time = add(NodeKind::Time, 0, 1);
    // The output starts at a nonzero value, so the test passes only if run() writes the zero
    // itself.
    time->setOutputFloat(0, 5.0f);
    time->run();
    EXPECT_EQ(time->outputFloat(0), 0.0f);
}

TEST_F(ScalarNodes, MultiplyOfTimeByHalfGivesSeconds)
{
    graph.clock = &clock;
    Node* time = add(NodeKind::Time, 0, 1);
    Node* seconds = add(NodeKind::Multiply, 2, 1);
    link(seconds, 0, 0, 0);
    constant(seconds, 1, 0.5f);
    graph.rootIndex = 1;
    // 198450 frames give 9.0 from the time node, and half of that is 4.5, the same as 198450 /
    // 44100.
    for (uint32_t frames : {0u, 44100u, 198450u, 44100u * 60u}) {
        clock.set(frames);
        // The multiply notices a changed time one frame after the TimeNode
        // ran with it (it tests its input before pulling the source).
        for (int frame = 0; frame < 2; ++frame) {
            graph.evaluateFrame();
            ++graph.frameCounter;
        }
        EXPECT_FLOAT_EQ(seconds->outputFloat(0), static_cast<float>(frames) / 44100.0f);
    }
    EXPECT_FALSE(time->forcedRun);
    EXPECT_FALSE(seconds->forcedRun);
}

TEST_F(ScalarNodes, GroupCopiesWordsBitForBit)
{
    Node* source = add(NodeKind::Group, 3, 3);
    constant(source, 0, 1.5f);
    // A framebuffer name and a NaN payload must arrive unchanged.
    source->inputs[1] = {-1, 7u, static_cast<int32_t>(ParamType::Framebuffer)};
    // These bits are a NaN, which never equals itself as a float, so the check below compares the
    // raw words.
    source->inputs[2] = {-1, 0x7fc01234u, static_cast<int32_t>(ParamType::Float)};
    Node* group = add(NodeKind::Group, 3, 3);
    link(group, 0, 0, 0);
    link(group, 1, 0, 1, ParamType::Framebuffer);
    link(group, 2, 0, 2);
    graph.rootIndex = 1;
    graph.evaluateFrame();
    EXPECT_EQ(group->outputFloat(0), 1.5f);
    EXPECT_EQ(group->outputs[1].value, 7u);
    EXPECT_EQ(group->outputs[2].value, 0x7fc01234u);
}

TEST_F(ScalarNodes, GroupFollowsTenLinkedValuesInTheFrameTheyChange)
{
    // A source that is evaluated before the group in the same frame (as the
    // ClipNode is, being forced): the group sees its new values at once.
    graph.clock = &clock;
    Node* time = add(NodeKind::Time, 0, 1);
    Node* fan = add(NodeKind::Group, 10, 10);
    for (int i = 0; i < 10; ++i)
        link(fan, i, 0, 0);
    Node* group = add(NodeKind::Group, 10, 10);
    for (int i = 0; i < 10; ++i)
        link(group, i, 1, static_cast<uint32_t>(i));
    graph.rootIndex = 2;
    for (uint32_t frames : {0u, 22050u, 44100u}) {
        clock.set(frames);
        // Set again for each frame, because a forced run does not stay on once the node has run.
        fan->forcedRun = true;
        graph.evaluateFrame();
        ++graph.frameCounter;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(group->outputFloat(i), time->outputFloat(0)) << "output " << i;
    }
}

TEST_F(ScalarNodes, GroupOfConstantsRunsOnlyInTheFirstFrame)
{
    Node* group = add(NodeKind::Group, 1, 1);
    constant(group, 0, 0.262f);
    graph.rootIndex = 0;
    graph.evaluateFrame();
    EXPECT_EQ(group->lastRunFrame, 0);
    for (int frame = 1; frame < 4; ++frame) {
        graph.frameCounter = frame;
        graph.evaluateFrame();
    }
    // The counter has reached 3 by now, so a rerun in a later frame would have left a number above
    // 0 here.
    EXPECT_EQ(group->lastRunFrame, 0);
    EXPECT_EQ(group->outputFloat(0), 0.262f);
}

}  // namespace
