#include "app/frame_loop.h"

namespace {

// Paused: the next event, or Redraw when a tool took something from outside
// (a save, a sync editor's command), which shows at once, not when the show
// plays again.
WindowEvent waitPaused(FrameLoopHost& host, std::span<LiveTool* const> tools)
{
    bool outside = false;
    for (LiveTool* t : tools)
        outside = outside || t->followsOutside();
    if (!outside)
        return host.waitEvent();
    for (;;) {
        if (const WindowEvent e = host.pollEvent(); e != WindowEvent::None)
            return e;
        bool changed = false;
        for (LiveTool* t : tools)
            changed = t->pollPaused() || changed;
        if (changed)
            return WindowEvent::Redraw;
        host.nap();
    }
}

}  // namespace

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph, std::span<LiveTool* const> tools)
{
    // Paused, the picture is drawn again only when this is set.
    bool redraw = false;
    // Escape was pressed: the events already waiting are handled, but no
    // frame is drawn before the quit request comes back (a frame may take
    // long, and the show is to end at once).
    bool quitting = false;
    for (;;) {
        // Equality ends the loop, and so does a NaN on either side.
        float t = graph.graphTime();
        if (!(graph.endTime > t))
            return FrameLoopEnd::EndTime;

        bool wanted = false;
        for (LiveTool* tool : tools)
            wanted = wanted || tool->wantsFrame();
        const bool idle = host.paused() && !redraw && !wanted;
        const WindowEvent event = idle ? waitPaused(host, tools) : host.pollEvent();
        bool taken = false;
        if (event != WindowEvent::None)
            for (LiveTool* tool : tools)
                if ((taken = tool->takeEvent(event)))
                    break;
        if (taken) {
            redraw = true;
            continue;
        }
        switch (event) {
        case WindowEvent::None:
            if (quitting)
                break;
            for (LiveTool* tool : tools)
                tool->beforeFrame();
            graph.evaluateFrame();
            for (LiveTool* tool : tools)
                tool->afterFrame();
            host.present();
            for (LiveTool* tool : tools)
                tool->afterPresent();
            ++graph.frameCounter;
            redraw = false;
            break;
        case WindowEvent::Escape:
            if (!quitting)
                host.postQuitRequest();
            quitting = true;
            break;
        case WindowEvent::QuitRequest:
            return FrameLoopEnd::QuitRequest;
        case WindowEvent::Interrupted:
            // Ended from outside: as by Escape, the show closes in order.
            return FrameLoopEnd::Interrupted;
        case WindowEvent::Close:
            host.closeNow();
            return FrameLoopEnd::Closed;
        case WindowEvent::Other:
            break;
        default:
            // A key no tool took, an exposed or resized window: the picture
            // again.
            redraw = true;
            break;
        }
    }
}
