/*
 * Evaluates the graph once and turns its GPU work into progress steps. Node runs arrive through
 * graph.runObserver and the pieces of a pyramid's run through a hook; both end in stepAfterWork,
 * which waits for the GPU and then decides whether the callback is due. A flag raised before the
 * first node that draws into framebuffer 0 switches to the spaced-out steps.
 */
#include "show/first_frame.h"

#include <chrono>

#include "platform/gl_entry.h"
#include "render/blur_pyramid.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

bool isKind(const Node& node, NodeKind kind)
{
    return node.kind == static_cast<int32_t>(kind);
}

// Kinds whose run makes GPU objects or draws.
bool doesGpuWork(const Node& node)
{
    return isDrawingKind(node.kind) || isKind(node, NodeKind::Target);
}

class FirstFrameSteps final : public NodeRunObserver {
public:
    FirstFrameSteps(NodeGraph& graph, const std::function<void(bool, bool)>& step) : graph_(graph), step_(step) {}
    void beforeRun(int32_t index) override
    {
        // Raised before the run, so steps taken from inside this node's run already count as over
        // the picture. It stays up for the rest of the frame.
        if (drawsIntoScreen(*graph_.node(index)))
            overPicture_ = true;
    }
    void afterRun(int32_t index) override
    {
        if (doesGpuWork(*graph_.node(index)))
            stepAfterWork();
    }
    // After a node's run or a pass of a pyramid.
    void stepAfterWork()
    {
        glFinish();
        if (overPicture_ &&
            std::chrono::duration<double>(SteadyClock::now() - lastStep_).count() < kKeepPictureStepSeconds)
            return;
        takeStep(false);
    }
    void takeStep(bool last)
    {
        if (step_)
            step_(overPicture_, last);
        lastStep_ = SteadyClock::now();
    }

private:
    NodeGraph& graph_;
    const std::function<void(bool, bool)>& step_;
    bool overPicture_ = false;
    SteadyClock::time_point lastStep_ = SteadyClock::now();
};

}  // namespace

int firstFrameSteps(const NodeGraph& graph)
{
    int steps = 1;
    for (int32_t i = 0; i < graph.nodeCount(); ++i)
        if (const Node* n = graph.node(i); n && doesGpuWork(*n))
            steps += isKind(*n, NodeKind::Pyramid) ? 1 + kPyramidSteps : 1;
    return steps;
}

bool drawsIntoScreen(Node& node)
{
    if (!isKind(node, NodeKind::Clear) && !isKind(node, NodeKind::Pass) && !isKind(node, NodeKind::Text))
        return false;
    // The framebuffer is looked for third from the end: index 2 of five inputs.
    if (node.inputCount < 3 || node.inputs[static_cast<size_t>(node.inputCount - 3)].type !=
                                   static_cast<int32_t>(ParamType::Framebuffer))
        return false;
    return node.hasFramebufferSource() && node.inputInt(-3) == 0;
}

void drawFirstFrame(NodeGraph& graph, const std::function<void(bool, bool)>& step)
{
    FirstFrameSteps steps(graph, step);
    NodeRunObserver* const previous = graph.runObserver;
    graph.runObserver = &steps;
    // A pyramid is the longest run: the bar moves between its targets, mip
    // chains and passes too, as often as it does between nodes.
    setPyramidPassHook([](void* s) { static_cast<FirstFrameSteps*>(s)->stepAfterWork(); }, &steps);
    graph.evaluateFrame();
    // The hook and the observer point at the local `steps`, so both are detached before it goes.
    setPyramidPassHook(nullptr, nullptr);
    graph.runObserver = previous;
    glFinish();
    // Called directly, as stepAfterWork could drop it for coming too soon.
    steps.takeStep(true);
}
