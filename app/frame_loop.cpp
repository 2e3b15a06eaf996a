#include "app/frame_loop.h"

namespace {

double seekSeconds(WindowEvent key)
{
    switch (key) {
    case WindowEvent::Left:
        return -kShortSeekSeconds;
    case WindowEvent::Right:
        return kShortSeekSeconds;
    case WindowEvent::Down:
        return -kLongSeekSeconds;
    case WindowEvent::Up:
        return kLongSeekSeconds;
    default:
        return 0.0;
    }
}

}  // namespace

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph, LiveTool* tool)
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

        const bool idle = host.paused() && !redraw && !(tool && tool->wantsFrame());
        const WindowEvent event = idle ? host.waitEvent() : host.pollEvent();
        if (tool && event != WindowEvent::None && tool->takeEvent(event)) {
            redraw = true;
            continue;
        }
        switch (event) {
        case WindowEvent::None:
            if (quitting)
                break;
            host.beforeFrame();
            if (tool)
                tool->beforeFrame();
            graph.evaluateFrame();
            host.drawOverlay();
            if (tool)
                tool->afterFrame();
            host.present();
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
        case WindowEvent::Space:
            host.setPaused(!host.paused());
            redraw = true;
            break;
        case WindowEvent::Left:
        case WindowEvent::Right:
        case WindowEvent::Down:
        case WindowEvent::Up:
            host.seekBy(seekSeconds(event));
            redraw = true;
            break;
        case WindowEvent::Home:
            host.seekToStart();
            redraw = true;
            break;
        case WindowEvent::Tab:
            host.toggleOverlay();
            redraw = true;
            break;
        case WindowEvent::Redraw:
        case WindowEvent::Editor:
            redraw = true;
            break;
        case WindowEvent::Other:
            break;
        }
    }
}
