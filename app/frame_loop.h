// The frame loop: each iteration reads the graph time once, leaves when it
// reaches the graph's end time, and then either handles one event or renders
// one frame (evaluate the graph, present, count the frame), never both. It
// never sleeps; presentation sets the pace. Escape queues a quit request
// behind the events already waiting, and the loop ends when that request
// comes back; a closed window ends the process at once through the host.
#pragma once
#include "graph/node_graph.h"
#include "platform/window.h"

// What the loop needs from the window and the context; the show's host wraps
// Window and GlContext, tests use a scripted one.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    virtual WindowEvent pollEvent() = 0;
    virtual void postQuitRequest() = 0;
    virtual void present() = 0;
    // Ends the process at once (the show's host does not return).
    virtual void closeNow() = 0;
};

enum class FrameLoopEnd { QuitRequest, EndTime, Closed };

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph);
