// The frame loop: each iteration reads the graph time once, leaves when it
// reaches the graph's end time, and then either handles one event or renders
// one frame (evaluate the graph, draw the overlay, present, count the frame),
// never both. Playing, it never sleeps; presentation sets the pace. Paused,
// it waits for events and draws only when something changed the picture (a
// seek, the overlay, an exposed or resized window), so a paused show costs
// nothing. Escape queues a quit request behind the events already waiting,
// and the loop ends when that request comes back, drawing no frame
// meanwhile; a closed window ends the process at once through the host.
//
// The show's keys (Space, the arrows, Home, Tab, F2) are its tools' (app/
// live_tool.h), which see each event first, in the order given.
#pragma once
#include <span>

#include "app/live_tool.h"
#include "graph/node_graph.h"
#include "platform/window.h"

// What the loop needs from the window, the context and the player; the
// show's host wraps Window, GlContext and MusicPlayer, tests use a scripted
// one.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    virtual WindowEvent pollEvent() = 0;
    // Blocks until an event comes (paused shows); by default it polls.
    virtual WindowEvent waitEvent() { return pollEvent(); }
    // Paused, between two polls while a tool follows something outside.
    virtual void nap() {}
    virtual void postQuitRequest() = 0;
    virtual void present() = 0;
    // Ends the process at once (the show's host does not return).
    virtual void closeNow() = 0;
    virtual bool paused() const { return false; }
};

enum class FrameLoopEnd { QuitRequest, EndTime, Closed, Interrupted };

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph, std::span<LiveTool* const> tools = {});
