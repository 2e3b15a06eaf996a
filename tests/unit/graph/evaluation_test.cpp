#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/node_graph.h"

namespace {

constexpr int32_t kInt = static_cast<int32_t>(ParamType::Int);
constexpr int32_t kFloat = static_cast<int32_t>(ParamType::Float);
constexpr int32_t kTexture = static_cast<int32_t>(ParamType::Texture);
constexpr int32_t kFramebuffer = static_cast<int32_t>(ParamType::Framebuffer);

// A node that logs its runs and does whatever the test asks when it runs.
class Probe : public Node {
public:
    Probe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void run() override
    {
        log_->push_back(name_);
        ++runs;
        if (onRun)
            onRun(*this);
        if (keepRunning)
            forcedRun = true;
    }
    int runs = 0;
    bool keepRunning = false;
    std::function<void(Probe&)> onRun;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class Evaluation : public ::testing::Test {
protected:
    Probe& add(const std::string& name, int inputs = 0, int outputs = 1)
    {
        auto* p = new Probe(name, &log);
        p->inputCount = inputs;
        p->outputCount = outputs;
        for (int i = 0; i < inputs; ++i)
            p->inputs[i] = {-1, 0, kFloat};
        graph.append(p);
        return *p;
    }
    static void link(Node& sink, int input, int32_t source, uint32_t output, int32_t type)
    {
        sink.inputs[input] = {source, output, type};
    }
    void frame()
    {
        log.clear();
        graph.evaluateFrame();
        ++graph.frameCounter;
    }
    void settle()
    {
        frame();  // first frame runs everything
        frame();
    }

    NodeGraph graph;
    std::vector<std::string> log;
};

TEST_F(Evaluation, FirstFrameRunsEveryNodeInIndexOrderPullingSourcesFirst)
{
    Probe& a = add("a", 1);
    add("b");
    Probe& c = add("c", 1);
    link(a, 0, 2, 0, kFloat);  // a pulls c first
    link(c, 0, 1, 0, kFloat);
    graph.rootIndex = 0;
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(Evaluation, NodeWithoutInputsRunsEveryFrameAndConstantsOnlyOnce)
{
    Probe& clock = add("clock");
    Probe& constants = add("constants", 2);
    Probe& root = add("root", 2);
    constants.inputs[0].value = floatToWord(1.0f);
    link(root, 0, 0, 0, kFloat);
    link(root, 1, 1, 0, kFloat);
    graph.rootIndex = 2;
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(clock.runs, 4);
    EXPECT_EQ(constants.runs, 1);
}

TEST_F(Evaluation, FloatChangeTestTreatsSignedZerosAsEqualAndNaNAsChanged)
{
    struct Case {
        const char* name;
        float a, b;
        int runsOverFourFrames;
    };
    // The node is also the root, so in the first frame the root pull tests
    // it a second time right after the forced step ran it: only NaN differs
    // from what was just recorded.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"signed zeros", 0.0f, -0.0f, 1},
        {"nan", nan, nan, 5},
        {"steady", 2.0f, 2.0f, 1},
        {"alternating", 1.0f, 2.0f, 4},
    };
    for (const Case& c : cases) {
        NodeGraph g;
        std::vector<std::string> sink;
        auto* n = new Probe("n", &sink);
        n->inputCount = 1;
        n->inputs[0] = {-1, floatToWord(c.a), kFloat};
        g.append(n);
        g.rootIndex = 0;
        for (int f = 0; f < 4; ++f) {
            n->inputs[0].value = floatToWord(f % 2 ? c.b : c.a);
            g.evaluateFrame();
            ++g.frameCounter;
        }
        EXPECT_EQ(n->runs, c.runsOverFourFrames) << c.name;
    }
}

TEST_F(Evaluation, ResourceInputPropagatesItsSourceRunEvenWithTheSameName)
{
    Probe& drawer = add("drawer");  // no inputs: runs whenever evaluated
    drawer.setOutputInt(0, 5);
    Probe& user = add("user", 1);
    link(user, 0, 0, 0, kTexture);
    Probe& scalarUser = add("scalarUser", 1);
    link(scalarUser, 0, 0, 0, kInt);
    Probe& root = add("root", 2);
    link(root, 0, 1, 0, kFloat);
    link(root, 1, 2, 0, kFloat);
    graph.rootIndex = 3;
    settle();
    EXPECT_EQ(user.runs, 2);        // ran again in the second frame
    EXPECT_EQ(scalarUser.runs, 1);  // an int link only propagates changes
}

// The consumer pulls its source before it tests the input, so a value the
// source changes while being pulled is seen in the same frame, and the
// consumer does not run again in the next one.
TEST_F(Evaluation, ScalarChangeMadeWhileTheSourceIsPulledReachesTheConsumerInThatFrame)
{
    Probe& source = add("source", 1);  // steered through its input
    Probe& consumer = add("consumer", 1);
    link(consumer, 0, 0, 0, kFloat);
    source.onRun = [](Probe& p) { p.setOutputFloat(0, p.inputFloat(0)); };
    float seen = 0.0f;
    consumer.onRun = [&seen](Probe& p) { seen = p.inputFloat(0); };
    graph.rootIndex = 1;
    settle();
    ASSERT_EQ(consumer.runs, 1);

    source.inputs[0].value = floatToWord(3.0f);
    frame();  // source runs and changes its output while the consumer pulls it
    EXPECT_EQ(log, (std::vector<std::string>{"source", "consumer"}));
    EXPECT_EQ(seen, 3.0f);
    EXPECT_EQ(wordToFloat(consumer.lastSeen[0]), 3.0f);
    frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(Evaluation, ChangeIsSeenInTheSameFrameWhenTheSourceWasEvaluatedEarlier)
{
    Probe& source = add("source", 1);
    source.keepRunning = true;  // evaluated by the forced step before the root pull
    source.onRun = [](Probe& p) { p.setOutputFloat(0, p.inputFloat(0)); };
    Probe& consumer = add("consumer", 1);
    link(consumer, 0, 0, 0, kFloat);
    graph.rootIndex = 1;
    settle();
    source.inputs[0].value = floatToWord(7.0f);
    frame();
    EXPECT_EQ(consumer.runs, 2);
}

// clear -> text1 -> text2, each passing a size on, like the show's text rows.
// Int links propagate no runs by themselves: only pass-through completion
// makes the earlier links run again, in chain order, when the last one runs.
TEST_F(Evaluation, PassThroughCompletionRerunsTheChainInOrder)
{
    Probe& target = add("target", 1);
    target.inputs[0] = {-1, 1920, kInt};
    target.setOutputInt(0, 1920);
    auto chained = [&](const std::string& name, int32_t source) -> Probe& {
        Probe& p = add(name, 1);
        link(p, 0, source, 0, kInt);
        p.outputs[0] = {0, kInt, 0};
        return p;
    };
    chained("clear", 0);
    chained("text1", 1);
    Probe& text2 = chained("text2", 2);
    graph.rootIndex = -1;
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"target", "clear", "text1", "text2"}));
    EXPECT_EQ(text2.outputInt(0), 1920);
    frame();
    EXPECT_TRUE(log.empty());

    text2.forcedRun = true;  // only the last link asks to draw
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"target", "clear", "text1", "text2"}));
}

TEST_F(Evaluation, PassThroughSourceThatAlreadyRanIsNotForcedAgain)
{
    Probe& source = add("source");
    Probe& sink = add("sink", 1);
    link(sink, 0, 0, 0, kFramebuffer);
    sink.outputs[0] = {0, kFramebuffer, 0};
    sink.keepRunning = true;
    graph.rootIndex = -1;
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"source", "sink"}));
    EXPECT_EQ(source.runs, 2);
}

TEST_F(Evaluation, CycleOfTwoNodesEvaluatesEachOnceWithoutEndlessRecursion)
{
    Probe& a = add("a", 1);
    Probe& b = add("b", 1);
    link(a, 0, 1, 0, kFloat);
    link(b, 0, 0, 0, kFloat);
    graph.rootIndex = 0;
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(log.empty()) << "frame " << i;
        EXPECT_TRUE(a.evaluated && b.evaluated);
        EXPECT_FALSE(a.visiting || b.visiting);
    }
}

TEST_F(Evaluation, InvalidRootIsDisabledForGoodWhileForcedNodesStillRun)
{
    Probe& forced = add("forced");
    forced.keepRunning = true;
    Probe& pulled = add("pulled", 1);
    pulled.keepRunning = false;
    graph.rootIndex = graph.nodeCount();
    frame();
    EXPECT_EQ(graph.rootIndex, -1);
    frame();
    frame();
    EXPECT_EQ(forced.runs, 3);
    EXPECT_EQ(pulled.runs, 1);  // first frame only (created forced)
}

TEST_F(Evaluation, NullNodesAreSkipped)
{
    graph.append(nullptr);
    Probe& a = add("a");
    graph.rootIndex = 0;
    frame();
    EXPECT_EQ(a.runs, 1);
}

// A float output turning from +0 to -0 is no change to the test, so the sink
// does not run; its pass-through still hands on the word its input holds
// now, as the text rows hand on the target's size.
TEST_F(Evaluation, PassThroughsShowTheCurrentInputEvenWithoutARun)
{
    Probe& source = add("source", 1);
    source.inputs[0] = {-1, floatToWord(0.0f), kInt};  // an int input: the new word makes it run
    source.onRun = [](Probe& p) { p.outputs[0].value = *p.resolveInput(0); };
    Probe& sink = add("sink", 1);
    link(sink, 0, 0, 0, kFloat);
    sink.outputs[0].passThrough = 0;
    graph.rootIndex = 1;
    settle();
    ASSERT_EQ(sink.outputs[0].value, floatToWord(0.0f));
    const int sinkRuns = sink.runs;

    source.inputs[0].value = floatToWord(-0.0f);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"source"}));  // the sink did not run
    EXPECT_EQ(sink.runs, sinkRuns);
    EXPECT_EQ(sink.outputs[0].value, floatToWord(-0.0f));
}

// The graph owns its nodes: it deletes them when asked (and is then empty,
// ready for others) and when it ends, each once, null ones skipped.
TEST(NodeGraphNodes, AreDeletedOnceWhenAskedOrWhenTheGraphEnds)
{
    struct Counted : Node {
        explicit Counted(int* deleted) : deleted_(deleted) {}
        ~Counted() override { ++*deleted_; }
        int* deleted_;
    };
    int deleted = 0;
    {
        NodeGraph graph;
        graph.append(new Counted(&deleted));
        graph.append(nullptr);
        graph.append(new Counted(&deleted));
        graph.deleteNodes();
        EXPECT_EQ(2, deleted);
        EXPECT_EQ(0, graph.nodeCount());
        graph.append(new Counted(&deleted));
        EXPECT_EQ(2, deleted);
    }
    EXPECT_EQ(3, deleted);
}

}  // namespace
