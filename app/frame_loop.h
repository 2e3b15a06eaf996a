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
// Keys: Space pauses and resumes, Left / Right seek 5 s back / on, Down / Up
// 30 s, Home goes back to 0, Tab shows or hides the overlay; F2 is the
// tool's (the editor opens and closes), which sees every event first.
#pragma once
#include "app/live_tool.h"
#include "graph/node_graph.h"
#include "platform/window.h"

// What the loop needs from the window, the context and the player; the
// show's host wraps Window, GlContext and MusicPlayer, tests use a scripted
// one. The player controls do nothing by default.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    virtual WindowEvent pollEvent() = 0;
    // Blocks until an event comes (paused shows); by default it polls.
    virtual WindowEvent waitEvent() { return pollEvent(); }
    virtual void postQuitRequest() = 0;
    virtual void present() = 0;
    // Ends the process at once (the show's host does not return).
    virtual void closeNow() = 0;

    virtual bool paused() const { return false; }
    virtual void setPaused(bool) {}
    // Show time moves by `seconds` (clamped at 0), or to 0 (the intro again).
    virtual void seekBy(double) {}
    virtual void seekToStart() {}
    virtual void toggleOverlay() {}
    // Before each frame is evaluated (live reload swaps the graph's nodes here).
    virtual void beforeFrame() {}
    // Drawn over the finished frame, before it is presented.
    virtual void drawOverlay() {}
};

enum class FrameLoopEnd { QuitRequest, EndTime, Closed, Interrupted };

inline constexpr double kShortSeekSeconds = 5.0;
inline constexpr double kLongSeekSeconds = 30.0;

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph, LiveTool* tool = nullptr);
