// The frame loop against a scripted host: one event or one frame per
// iteration, Escape's quit request queued behind waiting events, the time
// test against the end time, a close that ends everything at once, and the
// tools around it; the time line tool's keys against a scripted transport.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/time_line_tool.h"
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
    void nap() override { log.push_back("nap"); }
    bool paused() const override { return paused_; }
    void setPaused(bool paused)
    {
        paused_ = paused;
        log.push_back(paused ? "pause" : "resume");
    }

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

// The show's keys as a scripted tool takes them: Space pauses and resumes
// the host, the arrows and Home are logged as moves, and each frame logs an
// overlay drawn before it is presented.
class KeysTool final : public LiveTool {
public:
    explicit KeysTool(ScriptedHost& host) : host_(host) {}
    bool takeEvent(WindowEvent e) override
    {
        switch (e) {
        case WindowEvent::Space:
            host_.setPaused(!host_.paused());
            return true;
        case WindowEvent::Right:
        case WindowEvent::Home:
            host_.log.push_back(e == WindowEvent::Right ? "seek 5" : "seek start");
            return true;
        default:
            return false;
        }
    }
    void beforeFrame() override {}
    void afterFrame() override { host_.log.push_back("draw overlay"); }
    bool wantsFrame() const override { return false; }

private:
    ScriptedHost& host_;
};

// Paused, the loop waits for events and draws only what changed the picture:
// a seek, the overlay, an exposed window; playing again, it polls.
TEST(FrameLoop, PausedItWaitsAndDrawsOnlyOnChange)
{
    using E = WindowEvent;
    Graph g(10.0f);
    ScriptedHost host({E::Space, E::None, E::Other, E::Right, E::None, E::Redraw, E::None, E::Space, E::None,
                       E::Escape});
    KeysTool keys(host);
    LiveTool* tools[] = {&keys};
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph, tools));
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

// Each tool sees each event in its turn until one takes it: what a tool
// takes reaches neither the later tools nor the loop (Escape taken is no
// quit) and draws the picture again; around each frame every tool is called
// in order, before the graph and after it, then after the frame is
// presented; paused, the loop keeps frames coming while one wants them,
// then waits again.
TEST(FrameLoop, ToolsSeeEventsInOrderAndWrapEachFrame)
{
    using E = WindowEvent;
    class Tool final : public LiveTool {
    public:
        Tool(ScriptedHost& host, std::string name, E takes) : host_(host), name_(std::move(name)), takes_(takes) {}
        bool takeEvent(WindowEvent e) override
        {
            host_.log.push_back(name_ + ": sees " + std::to_string(int(e)));
            if (e != takes_ || !taking)
                return false;
            framesWanted_ = 2;
            return true;
        }
        void beforeFrame() override { host_.log.push_back(name_ + ": before"); }
        void afterFrame() override
        {
            host_.log.push_back(name_ + ": after");
            if (framesWanted_ > 0)
                --framesWanted_;
        }
        void afterPresent() override { host_.log.push_back(name_ + ": presented"); }
        bool wantsFrame() const override { return framesWanted_ > 0; }
        bool taking = true;

    private:
        ScriptedHost& host_;
        std::string name_;
        E takes_;
        int framesWanted_ = 0;
    };
    Graph g(10.0f);
    ScriptedHost host({E::Editor, E::None, E::None, E::Other, E::Escape, E::None, E::None, E::Escape});
    host.setPaused(true);
    host.log.clear();
    Tool first(host, "a", E::Editor), second(host, "b", E::Escape);
    host.onPoll = [&](int poll) { second.taking = poll < 5; };
    LiveTool* tools[] = {&first, &second};
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph, tools));
    const std::string editor = std::to_string(int(E::Editor)), other = std::to_string(int(E::Other)),
                      escape = std::to_string(int(E::Escape)), quit = std::to_string(int(E::QuitRequest));
    const std::vector<std::string> frame = {"a: before", "b: before", "a: after", "b: after", "present",
                                            "a: presented", "b: presented"};
    std::vector<std::string> expected = {"wait", "a: sees " + editor};  // taken by the first: the second never sees it
    // The first wants two frames: the loop polls instead of waiting.
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), frame.begin(), frame.end());
    for (const std::string& line : std::vector<std::string>{
             "wait", "a: sees " + other, "b: sees " + other,     // Other: nothing to draw
             "wait", "a: sees " + escape, "b: sees " + escape})  // Escape taken by the second
        expected.push_back(line);
    // It wants frames now: one drawn, then one more polled.
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), frame.begin(), frame.end());
    for (const std::string& line : std::vector<std::string>{
             "wait", "a: sees " + escape, "b: sees " + escape, "quit-request",  // no longer taken: the show's
             "wait", "a: sees " + quit, "b: sees " + quit})
        expected.push_back(line);
    EXPECT_EQ(host.log, expected);
}

// Paused, a tool that follows something outside the window keeps the loop
// polling: between events it is asked, the host naps while nothing came,
// and what it took draws the picture once.
TEST(FrameLoop, PausedAToolFollowingOutsideIsPolledBetweenEvents)
{
    using E = WindowEvent;
    class Follower final : public LiveTool {
    public:
        explicit Follower(ScriptedHost& host) : host_(host) {}
        bool takeEvent(WindowEvent) override { return false; }
        void beforeFrame() override {}
        void afterFrame() override {}
        bool wantsFrame() const override { return false; }
        bool followsOutside() const override { return true; }
        bool pollPaused() override
        {
            host_.log.push_back("follow");
            return ++polls_ == 2;
        }

    private:
        ScriptedHost& host_;
        int polls_ = 0;
    };
    Graph g(10.0f);
    ScriptedHost host({E::None, E::None, E::None, E::Escape});
    host.setPaused(true);
    host.log.clear();
    Follower follower(host);
    LiveTool* tools[] = {&follower};
    EXPECT_EQ(FrameLoopEnd::QuitRequest, runFrameLoop(host, g.graph, tools));
    const std::vector<std::string> expected = {
        "follow", "nap", "follow",  // nothing, then a save: drawn
        "present",
        "quit-request",             // Escape, then its request back: no poll of the tool between
    };
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(1, g.graph.frameCounter);
}

// The time line's keys move the show through the transport, as --verbose
// says them; Tab shows and hides the overlay; nothing else is its.
TEST(TimeLineTool, KeysMoveTheShowThroughTheTransport)
{
    class Transport final : public ShowTransport {
    public:
        bool paused() const override { return paused_; }
        void setPaused(bool paused, const char* tag) override
        {
            paused_ = paused;
            log.push_back(std::string(tag) + (paused ? " pause" : " play"));
        }
        void seekTo(double seconds, const char* tag) override
        {
            log.push_back(std::string(tag) + " seek " + std::to_string(int(seconds)));
        }
        void seekToPictureFrame(uint64_t) override { log.push_back("frame"); }
        double musicSeconds() const override { return 40.0; }
        double pictureSeconds() const override { return 39.0; }
        uint64_t moves() const override { return 0; }
        std::vector<std::string> log;

    private:
        bool paused_ = false;
    };
    using E = WindowEvent;
    const struct {
        E key;
        std::vector<std::string> log;
    } cases[] = {
        {E::Space, {"KEYS pause"}},   {E::Left, {"KEYS seek 35"}}, {E::Right, {"KEYS seek 45"}},
        {E::Down, {"KEYS seek 10"}},  {E::Up, {"KEYS seek 70"}},   {E::Home, {"KEYS seek 0"}},
        {E::Tab, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        Transport transport;
        LiveContext context;
        context.transport = &transport;
        TimeLineTool tool(context);
        EXPECT_TRUE(tool.takeEvent(c.key));
        EXPECT_EQ(c.log, transport.log);
        EXPECT_EQ(c.key == E::Tab, tool.overlay().shown());
    }
    // Space again plays; the rest are not the time line's.
    Transport transport;
    LiveContext context;
    context.transport = &transport;
    TimeLineTool tool(context);
    tool.takeEvent(E::Space);
    tool.takeEvent(E::Space);
    EXPECT_EQ((std::vector<std::string>{"KEYS pause", "KEYS play"}), transport.log);
    for (E other : {E::Escape, E::Editor, E::Redraw, E::Other, E::Close, E::QuitRequest, E::Interrupted})
        EXPECT_FALSE(tool.takeEvent(other)) << int(other);
    EXPECT_EQ(2u, transport.log.size());
}

}  // namespace
