// The frame loop against a scripted host: one event or one frame per
// iteration, Escape's quit request queued behind waiting events, the time
// test against the end time, and a close that ends everything at once.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "graph/clock.h"
#include "graph/node_graph.h"

namespace {

// Hands out scripted events, then None; records what the loop did, in order.
class ScriptedHost final : public FrameLoopHost {
public:
    explicit ScriptedHost(std::deque<WindowEvent> events) : events_(std::move(events)) {}

    WindowEvent pollEvent() override
    {
        if (onPoll)
            onPoll(polls);
        ++polls;
        if (events_.empty()) {
            // Guard against a loop that never ends.
            if (++idlePolls > 1000)
                return WindowEvent::Close;
            return WindowEvent::None;
        }
        WindowEvent e = events_.front();
        events_.pop_front();
        return e;
    }
    void postQuitRequest() override
    {
        log.push_back("quit-request");
        events_.push_back(WindowEvent::QuitRequest);
    }
    void present() override { log.push_back("present"); }
    void closeNow() override { log.push_back("close"); }
    WindowEvent waitEvent() override
    {
        log.push_back("wait");
        return pollEvent();
    }
    bool paused() const override { return paused_; }
    void setPaused(bool paused) override
    {
        paused_ = paused;
        log.push_back(paused ? "pause" : "resume");
    }
    void seekBy(double seconds) override { log.push_back("seek " + std::to_string(int(seconds))); }
    void seekToStart() override { log.push_back("seek start"); }
    void toggleOverlay() override { log.push_back("overlay"); }
    void drawOverlay() override
    {
        if (logOverlay)
            log.push_back("draw overlay");
    }
    bool logOverlay = false;

    std::vector<std::string> log;
    int polls = 0;
    int idlePolls = 0;
    std::function<void(int)> onPoll;

private:
    std::deque<WindowEvent> events_;
    bool paused_ = false;
};

// A root without inputs: it runs once in every evaluated frame and records
// the frame stamp it saw.
class CountingNode final : public Node {
public:
    CountingNode() { forcedRun = false; }
    void run() override
    {
        ++runs;
        lastFrame = graph->frameCounter;
    }
    int runs = 0;
    int lastFrame = -1;
};

struct Graph {
    Graph(float endTime, uint32_t frames = 0) : clock(frames)
    {
        node = new CountingNode;
        graph.append(node);
        graph.rootIndex = 0;
        graph.endTime = endTime;
        graph.clock = &clock;
    }
    NodeGraph graph;
    FixedClock clock;
    CountingNode* node;
};

using E = WindowEvent;

TEST(FrameLoop, EventsDelayRenderingAndEscapeQueuesBehindThem)
{
    Graph g(100.0f);
    // Escape while two other events wait: those are handled first, without
    // rendering, and the quit request comes back only after them. An empty
    // poll before it (the display's queue read anew) draws no frame either:
    // the show ends at once.
    ScriptedHost host({E::None, E::Escape, E::Other, E::Other, E::None, E::None});
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph));
    EXPECT_EQ((std::vector<std::string>{"present", "quit-request"}), host.log);
    EXPECT_EQ(1, g.graph.frameCounter);
    EXPECT_EQ(1, g.node->runs);
    EXPECT_EQ(0, g.node->lastFrame);  // the stamp of the first frame
    EXPECT_EQ(7, host.polls);         // one poll per iteration
}

TEST(FrameLoop, OnlyEmptyPollsRenderFrames)
{
    Graph g(100.0f);
    ScriptedHost host({E::Other, E::Other, E::Other, E::Escape});
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph));
    EXPECT_EQ(0, g.graph.frameCounter);
    EXPECT_EQ(0, g.node->runs);
}

TEST(FrameLoop, EndsWhenGraphTimeReachesTheEndTime)
{
    struct Case {
        float endTime;
        uint32_t framesAtStart;
        int framesRendered;  // before the clock moves to 2.0 after the third poll
    };
    // 22050 sound frames are one unit of graph time.
    for (Case c : {Case{0.0f, 0, 0}, Case{-1.0f, 0, 0}, Case{1.0f, 22050, 0}, Case{2.0f, 0, 3},
                   Case{2.5f, 0, -1}}) {
        SCOPED_TRACE(c.endTime);
        Graph g(c.endTime, c.framesAtStart);
        ScriptedHost host({});
        host.onPoll = [&](int poll) {
            if (poll == 2)
                g.clock.set(2 * 22050);
        };
        FrameLoopEnd end = runFrameLoop(host, g.graph);
        if (c.framesRendered >= 0) {
            EXPECT_EQ(FrameLoopEnd::EndTime, end);
            EXPECT_EQ(c.framesRendered, g.graph.frameCounter);
            EXPECT_EQ(c.framesRendered, host.polls);
        } else {
            // 2.5 is never reached: the loop runs until the guard closes it.
            EXPECT_EQ(FrameLoopEnd::Closed, end);
        }
    }
}

TEST(FrameLoop, CloseEndsTheLoopThroughTheHost)
{
    Graph g(100.0f);
    ScriptedHost host({E::None, E::Close, E::None});
    EXPECT_EQ(FrameLoopEnd::Closed, runFrameLoop(host, g.graph));
    EXPECT_EQ((std::vector<std::string>{"present", "close"}), host.log);
    EXPECT_EQ(1, g.graph.frameCounter);
}

// SIGINT or SIGTERM ends the loop as Escape does, without the close that
// leaves at once: the show then closes in order.
TEST(FrameLoop, AnInterruptEndsTheLoopInOrder)
{
    Graph g(100.0f);
    ScriptedHost host({E::None, E::Interrupted, E::None});
    EXPECT_EQ(FrameLoopEnd::Interrupted, runFrameLoop(host, g.graph));
    EXPECT_EQ((std::vector<std::string>{"present"}), host.log);
    EXPECT_EQ(1, g.graph.frameCounter);
}

TEST(FrameLoop, WithoutAClockTimeStaysAtZero)
{
    Graph g(0.001f);
    g.graph.clock = nullptr;
    ScriptedHost host({E::None, E::None, E::Escape});
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph));
    EXPECT_EQ(2, g.graph.frameCounter);
}

// Each key through the loop: the host's action, then one frame with the
// overlay drawn before it is presented, then Escape. (Paused, the loop waits
// for the events after that frame.)
TEST(FrameLoop, KeysReachThePlayerInOrder)
{
    using E = WindowEvent;
    using Log = std::vector<std::string>;
    const Log frameThenQuit = {"draw overlay", "present", "quit-request"};
    const struct {
        E key;
        const char* action;
        Log after;
    } cases[] = {
        {E::Left, "seek -5", frameThenQuit},
        {E::Right, "seek 5", frameThenQuit},
        {E::Down, "seek -30", frameThenQuit},
        {E::Up, "seek 30", frameThenQuit},
        {E::Home, "seek start", frameThenQuit},
        {E::Tab, "overlay", frameThenQuit},
        {E::Space, "pause", {"draw overlay", "present", "wait", "quit-request", "wait"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Graph g(10.0f);
        ScriptedHost host({c.key, E::None, E::Escape});
        host.logOverlay = true;
        EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph));
        Log expected = {c.action};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(1, g.graph.frameCounter);
    }
}

// Paused, the loop waits for events and draws only what changed the picture:
// a seek, the overlay, an exposed window; playing again, it polls.
TEST(FrameLoop, PausedItWaitsAndDrawsOnlyOnChange)
{
    using E = WindowEvent;
    Graph g(10.0f);
    ScriptedHost host({E::Space, E::None, E::Other, E::Right, E::None, E::Redraw, E::None, E::Space, E::None,
                       E::Escape});
    host.logOverlay = true;
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph));
    const std::vector<std::string> expected = {
        "pause",                                     // Space
        "draw overlay", "present",                   // the paused picture, once
        "wait",                                      // Other: nothing to draw
        "wait", "seek 5",                            // Right, while paused
        "draw overlay", "present",                   // the picture moves
        "wait",                                      // Redraw (expose)
        "draw overlay", "present",
        "wait", "resume",                            // Space
        "draw overlay", "present",                   // playing: polls again
        "quit-request",
    };
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(g.graph.frameCounter, 4);
}

// A tool (the editor) sees each event before the show: what it takes never
// reaches the show's keys and draws the picture again; around each frame it
// is called before the graph and after the overlay; paused, it keeps frames
// coming while it wants them, then the loop waits again.
TEST(FrameLoop, TheToolSeesEventsFirstAndWrapsEachFrame)
{
    using E = WindowEvent;
    class Tool final : public LiveTool {
    public:
        explicit Tool(ScriptedHost& host) : host_(host) {}
        bool takeEvent(WindowEvent e) override
        {
            if (e == E::Editor) {
                host_.log.push_back("tool: editor key");
                framesWanted_ = 2;
                return true;
            }
            // Space goes to the show only while the tool lets it.
            return e == E::Space && takeSpace;
        }
        void beforeFrame() override { host_.log.push_back("tool: before"); }
        void afterFrame() override
        {
            host_.log.push_back("tool: after");
            if (framesWanted_ > 0)
                --framesWanted_;
        }
        bool wantsFrame() const override { return framesWanted_ > 0; }
        bool takeSpace = false;

    private:
        ScriptedHost& host_;
        int framesWanted_ = 0;
    };
    Graph g(10.0f);
    ScriptedHost host({E::Space, E::None, E::Editor, E::None, E::None, E::Other, E::Space, E::None, E::Escape});
    host.logOverlay = true;
    Tool tool(host);
    host.onPoll = [&](int poll) { tool.takeSpace = poll >= 6; };
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph, &tool));
    const std::vector<std::string> expected = {
        "pause",                                                // Space reaches the show
        "tool: before", "draw overlay", "tool: after", "present",  // the paused picture
        "wait", "tool: editor key",                             // F2: the tool's, drawn again
        "tool: before", "draw overlay", "tool: after", "present",
        // The tool wants one more frame: the loop polls instead of waiting.
        "tool: before", "draw overlay", "tool: after", "present",
        "wait",                                                 // Other: nothing to draw
        "wait",                                                 // Space taken: the show stays paused...
        "tool: before", "draw overlay", "tool: after", "present",  // ...and the picture is drawn again
        "wait", "quit-request", "wait",
    };
    EXPECT_EQ(host.log, expected);
}

}  // namespace
