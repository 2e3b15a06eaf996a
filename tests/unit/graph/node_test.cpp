/*
 * Checks how a node finds the word behind an input, and the state a new node starts in. Links are
 * made by hand: an input names its source by index in the graph and one of that source's outputs,
 * so the order of the append calls decides the numbers used in the links. Reading an input goes
 * through the graph to the source's output word, while tracing its origin also follows
 * pass-throughs from node to node.
 */
#include "graph/node.h"

#include <gtest/gtest.h>

#include "graph/node_graph.h"
#include "graph/registry.h"

namespace {

// Places `count` unlinked int inputs holding 100 + i.
void fillInputs(Node& n, int count)
{
    n.inputCount = count;
    for (int i = 0; i < count; ++i)
        n.inputs[i] = {-1, static_cast<uint32_t>(100 + i), 0};
}

TEST(Node, NegativeInputIndicesCountFromTheEnd)
{
    NodeGraph graph;
    Node* n = createNode(static_cast<int32_t>(NodeKind::Group));
    graph.append(n);
    fillInputs(*n, 7);
    // With 7 inputs, -1 means 7 - 1 = 6, which holds 106, and -3 means index 4, which holds 104.
    EXPECT_EQ(*n->resolveInput(-1), 106u);
    EXPECT_EQ(*n->resolveInput(-3), 104u);
    EXPECT_EQ(*n->resolveInput(0), 100u);
}

TEST(Node, LinkedInputReadsTheSourceOutputWhateverItsCount)
{
    NodeGraph graph;
    Node* source = createNode(static_cast<int32_t>(NodeKind::Group));
    Node* sink = createNode(static_cast<int32_t>(NodeKind::Group));
    graph.append(source);
    graph.append(sink);
    source->outputCount = 1;  // output 2 is outside the count but still read
    source->setOutputInt(2, 42);
    sink->inputCount = 1;
    sink->inputs[0] = {0, 2, 0};
    EXPECT_EQ(sink->inputInt(0), 42);
    // The second write shows that the link is read anew at each call and not cached at the first.
    source->setOutputInt(2, 43);
    EXPECT_EQ(sink->inputInt(0), 43);
}

TEST(Node, OriginOfAnInputFollowsPassThroughsBackToWhereItsWordIsSet)
{
    // carrier (input 1 passed through to output 0) <- reader input 0;
    // writer output 0 is its own (no pass-through).
    NodeGraph graph;
    Node* carrier = createNode(static_cast<int32_t>(NodeKind::Group));
    Node* reader = createNode(static_cast<int32_t>(NodeKind::Group));
    Node* writer = createNode(static_cast<int32_t>(NodeKind::Group));
    graph.append(carrier);
    graph.append(reader);
    graph.append(writer);
    fillInputs(*carrier, 2);
    fillInputs(*reader, 3);
    carrier->outputCount = 1;
    carrier->outputs[0].passThrough = 1;
    writer->outputCount = 1;
    reader->inputs[0] = {0, 0, 0};  // through the carrier
    reader->inputs[2] = {2, 0, 0};  // the writer's own output

    const Node::InputOrigin unlinked = reader->originOf(1);
    EXPECT_EQ(unlinked.node, reader);
    EXPECT_EQ(unlinked.input, 1);
    // Reader input 0 leads to carrier output 0, which passes on carrier input 1. That input is
    // unlinked, so the trace stops there.
    const Node::InputOrigin carried = reader->originOf(0);
    EXPECT_EQ(carried.node, carrier);
    EXPECT_EQ(carried.input, 1);
    // Index -1 is input 2 of 3. The writer's output has no pass-through, so the origin is the
    // reader's own linked input, not a place in the writer.
    const Node::InputOrigin written = reader->originOf(-1);
    EXPECT_EQ(written.node, reader);
    EXPECT_EQ(written.input, 2);

    // Two nodes carrying each other's word: the chain never ends.
    carrier->inputs[1] = {1, 0, 0};
    reader->outputCount = 1;
    reader->outputs[0].passThrough = 0;
    // Reader input 0 goes to carrier input 1 and from there back to reader input 0. A null node
    // reports that no origin exists, and callers must check for it.
    EXPECT_EQ(reader->originOf(0).node, nullptr);
    // A link to an output slot that cannot exist.
    reader->inputs[0] = {0, uint32_t(kMaxSlots), 0};
    // Slots run from 0 to kMaxSlots - 1, so this index is one past the last and must not be
    // followed.
    EXPECT_EQ(reader->originOf(0).node, nullptr);
}

TEST(Node, ScreenSourceCountsAsFramebufferSourceButResolvesToItsValue)
{
    struct Case {
        int32_t source;
        bool hasSource;
    };
    // Of these values only -1 means unlinked; the other negative ones count as a source although
    // no node has such an index.
    const Case cases[] = {{kScreenSource, true}, {-1, false}, {-2, true}};
    for (const Case& c : cases) {
        NodeGraph graph;
        Node* n = createNode(static_cast<int32_t>(NodeKind::Clear));
        graph.append(n);
        fillInputs(*n, 7);
        // Replaces the 104 from fillInputs with 0, so the value read below can only come from this
        // input's own word.
        n->inputs[4] = {c.source, 0, static_cast<int32_t>(ParamType::Framebuffer)};
        EXPECT_EQ(n->hasFramebufferSource(), c.hasSource) << c.source;
        EXPECT_EQ(n->inputInt(4), 0) << c.source;
    }
}

TEST(Node, EveryKindStartsForcedWithoutPassThroughs)
{
    for (int32_t kind = 0; kind < kNodeKindCount; ++kind) {
        // The node is not appended to a graph here, so the test owns it and frees it itself.
        std::unique_ptr<Node> n(createNode(kind));
        ASSERT_NE(n, nullptr) << kind;
        EXPECT_TRUE(n->forcedRun) << kind;
        EXPECT_EQ(n->kind, kind);
        EXPECT_EQ(n->lastRunFrame, 0);
        for (int j = 0; j < kMaxSlots; ++j)
            ASSERT_EQ(n->outputs[j].passThrough, -1) << kind;
    }
    EXPECT_EQ(createNode(-1), nullptr);
    EXPECT_EQ(createNode(kNodeKindCount), nullptr);
}

TEST(Node, ProgramIndexFollowsALinkedProgramInput)
{
    NodeGraph graph;
    Node* source = createNode(static_cast<int32_t>(NodeKind::Group));
    auto* pass = dynamic_cast<ProgramNode*>(createNode(static_cast<int32_t>(NodeKind::Pass)));
    ASSERT_NE(pass, nullptr);
    graph.append(source);
    graph.append(pass);
    source->outputCount = 1;
    source->setOutputInt(0, 33);
    pass->inputCount = 4;
    pass->inputs[0] = {0, 0, static_cast<int32_t>(ParamType::Program)};
    // The index comes from the source's output, 33, and not from the 0 stored in the input. Shader
    // parameters therefore start at input 1, after the program input.
    EXPECT_EQ(pass->programIndex(), 33);
    EXPECT_EQ(pass->firstParameterIndex(), 1);
    EXPECT_EQ(pass->programInputIndex(), 0);
}

TEST(Node, KindNames)
{
    EXPECT_STREQ(nodeKindName(0), "PyramidNode");
    EXPECT_STREQ(nodeKindName(11), "ClipNode");
    EXPECT_STREQ(nodeKindName(12), "SyncNode");
    // 13 is one past the last kind and gives a placeholder instead of a read beyond the names.
    EXPECT_STREQ(nodeKindName(13), "?");
}

}  // namespace
