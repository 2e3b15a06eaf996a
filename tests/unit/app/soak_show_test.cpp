// Soak: the whole show, 13.9 hours of music to its end time, through the real
// frame loop on a simulated clock (a quarter of a second of music per frame).
// Only the animation operators run (scalar and clip); the drawing kinds are
// do-nothing nodes, so no OpenGL is needed. The process memory must stay
// flat, every float output must stay finite except the fade in the last
// second of each 128-second cycle (and what carries it on), and the loop
// must end when graph time reaches the end time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "app/frame_loop.h"
#include "graph/clock.h"
#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"
#include "unit/app/process_memory.h"

namespace {

constexpr int kClipNode = 18, kFadeOutput = 14, kSecondsNode = 29;
constexpr uint32_t kFramesPerStep = 44100 / 4;
constexpr double kCycleSeconds = 128.0;
// Boundaries of the NaN second fall between two float steps of the clock at
// this distance; frames that close to one may show either.
constexpr double kEdgeSeconds = 0.01;

using Slot = std::pair<int, int>;  // node, output

// The fade output and every output that copies it on: a GroupNode's output j
// is its input j, and a pass-through output is its input.
std::set<Slot> fadeAndItsCopies(const NodeGraph& graph)
{
    std::set<Slot> slots{{kClipNode, kFadeOutput}};
    for (bool grew = true; grew;) {
        grew = false;
        for (int n = 0; n < graph.nodeCount(); ++n) {
            const Node* node = graph.node(n);
            if (node == nullptr)
                continue;
            for (int j = 0; j < node->outputCount; ++j) {
                int in = node->outputs[size_t(j)].passThrough;
                if (in < 0 && node->kind == int32_t(NodeKind::Group))
                    in = j;
                if (in < 0 || in >= node->inputCount)
                    continue;
                const NodeInput& input = node->inputs[size_t(in)];
                if (input.source >= 0 && slots.count({input.source, int(input.value)}) && !slots.count({n, j})) {
                    slots.insert({n, j});
                    grew = true;
                }
            }
        }
    }
    return slots;
}

// Drives the frame loop: no events, and each presented frame moves the music
// on by a quarter of a second, after checking what the frame computed.
class SoakHost final : public FrameLoopHost {
public:
    SoakHost(NodeGraph& graph, FixedClock& clock) : graph_(graph), clock_(clock), fade_(fadeAndItsCopies(graph)) {}

    WindowEvent pollEvent() override { return runaway ? WindowEvent::Close : WindowEvent::None; }
    void postQuitRequest() override {}
    void closeNow() override {}

    void present() override
    {
        ++presented;
        const float graphTime = graphTimeFromFrames(clock_.framesPlayed());
        if (!(graphTime < graph_.endTime))
            ++framesAtOrPastEnd;
        checkOutputs();
        if (presented == kWarmUpFrames)
            warm = readProcessMemory();
        clock_.set(clock_.framesPlayed() + kFramesPerStep);
        // A loop that misses the end time would run on for ever.
        runaway = presented > 2 * kExpectedFrames;
    }

    static constexpr long kExpectedFrames = 199998;  // 49999.5 s in quarter seconds
    static constexpr long kWarmUpFrames = 2 * 4 * 128;  // two cycles of the animation

    long presented = 0;
    long framesAtOrPastEnd = 0;
    long nanFadeFrames = 0;
    long cyclesWithNan = 0;
    long unexpectedNonFinite = 0;
    std::string firstProblem;
    bool runaway = false;
    ProcessMemory warm;

private:
    void checkOutputs()
    {
        // The clip time as the ClipNode sees it: the seconds node's output, wrapped.
        const double seconds = graph_.node(kSecondsNode)->outputFloat(0);
        const double clip = std::fmod(seconds, kCycleSeconds);
        const bool nearEdge = std::fabs(clip - 127.0) < kEdgeSeconds || std::fabs(clip - 128.0) < kEdgeSeconds
                              || clip < kEdgeSeconds;
        const bool nanSecond = clip > 127.0 && clip < 128.0 && !nearEdge;
        bool fadeIsNan = false;
        for (int n = 0; n < graph_.nodeCount(); ++n) {
            const Node* node = graph_.node(n);
            for (int j = 0; node != nullptr && j < node->outputCount; ++j) {
                if (node->outputs[size_t(j)].type != int32_t(ParamType::Float))
                    continue;
                const float v = node->outputFloat(j);
                if (std::isfinite(v))
                    continue;
                const bool isFade = fade_.count({n, j}) > 0;
                fadeIsNan = fadeIsNan || (isFade && n == kClipNode);
                if (isFade && std::isnan(v) && (nanSecond || nearEdge))
                    continue;
                note("node " + std::to_string(n) + " output " + std::to_string(j) + " is " + std::to_string(v));
            }
        }
        if (nanSecond && !fadeIsNan)
            note("the fade is not NaN in the last second of the cycle");
        if (fadeIsNan) {
            ++nanFadeFrames;
            const long cycle = long(seconds / kCycleSeconds);
            if (cycle != lastNanCycle_) {
                ++cyclesWithNan;
                lastNanCycle_ = cycle;
            }
        }
    }

    void note(const std::string& problem)
    {
        if (unexpectedNonFinite++ == 0)
            firstProblem = "at " + std::to_string(clock_.framesPlayed() / 44100.0) + " s: " + problem;
    }

    NodeGraph& graph_;
    FixedClock& clock_;
    std::set<Slot> fade_;
    long lastNanCycle_ = -1;
};

// Drawing kinds stay the registry's do-nothing nodes, whatever another test
// of this executable registered before.
void registerAnimationOnly()
{
    for (NodeKind kind : {NodeKind::Clear, NodeKind::Target, NodeKind::Text, NodeKind::Attachment})
        registerNodeFactory(kind, makeNode<Node>);
    for (NodeKind kind : {NodeKind::Pyramid, NodeKind::Pass, NodeKind::TargetPass})
        registerNodeFactory(kind, makeNode<ProgramNode>);
    registerAnimationOperators();
}

TEST(SoakShow, RunsToTheEndTimeWithFlatMemoryAndFiniteOutputs)
{
    registerAnimationOnly();
    NodeGraph graph;
    FixedClock clock(0);
    graph.clock = &clock;
    std::string error;
    ASSERT_TRUE(LoadProject(graph, embeddedProjectBlob(), &error)) << error;
    ASSERT_EQ(graph.endTime, 99999.0f);

    SoakHost host(graph, clock);
    const FrameLoopEnd end = runFrameLoop(host, graph);
    const ProcessMemory last = readProcessMemory();

    ASSERT_EQ(end, FrameLoopEnd::EndTime) << host.presented << " frames presented";
    // Every frame was drawn before the end time, and the loop left at the
    // first clock reading that reached it: 49999.5 s of music.
    EXPECT_EQ(host.framesAtOrPastEnd, 0);
    EXPECT_EQ(host.presented, SoakHost::kExpectedFrames);
    EXPECT_EQ(graph.frameCounter, SoakHost::kExpectedFrames);
    EXPECT_GE(graphTimeFromFrames(clock.framesPlayed()), graph.endTime);
    EXPECT_LT(graphTimeFromFrames(clock.framesPlayed() - kFramesPerStep), graph.endTime);
    EXPECT_DOUBLE_EQ(clock.framesPlayed() / 44100.0, 49999.5);

    EXPECT_EQ(host.unexpectedNonFinite, 0) << host.firstProblem;
    // 390 whole cycles end in 49999.5 s, each with its NaN second (3 frames
    // strictly inside it, and maybe one on each edge).
    EXPECT_EQ(host.cyclesWithNan, 390);
    EXPECT_GE(host.nanFadeFrames, 3 * 390);
    EXPECT_LE(host.nanFadeFrames, 5 * 390);

    ASSERT_GT(host.warm.rssKb, 0) << "no VmRSS in /proc/self/status";
    std::printf("soak: %ld frames; VmRSS %ld kB after warm-up, %ld kB at the end; VmHWM %ld kB -> %ld kB\n",
                host.presented, host.warm.rssKb, last.rssKb, host.warm.hwmKb, last.hwmKb);
    RecordProperty("VmRSS_warm_kB", std::to_string(host.warm.rssKb));
    RecordProperty("VmRSS_end_kB", std::to_string(last.rssKb));
    RecordProperty("VmHWM_end_kB", std::to_string(last.hwmKb));
    // Flat: an allocation kept per frame, even of 8 bytes, would add several
    // megabytes over these 200 000 frames.
    EXPECT_LE(last.rssKb - host.warm.rssKb, 512);
    EXPECT_LE(last.hwmKb - host.warm.hwmKb, 512);
}

}  // namespace
