#include "app/frame_loop.h"

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph)
{
    // Paused, the picture is drawn again only when this is set.
    bool redraw = false;
    for (;;) {
        // Equality ends the loop, and so does a NaN on either side.
        float t = graph.graphTime();
        if (!(graph.endTime > t))
            return FrameLoopEnd::EndTime;

        const bool idle = host.paused() && !redraw;
        switch (idle ? host.waitEvent() : host.pollEvent()) {
        case WindowEvent::None:
            graph.evaluateFrame();
            host.drawOverlay();
            host.present();
            ++graph.frameCounter;
            redraw = false;
            break;
        case WindowEvent::Escape:
            host.postQuitRequest();
            break;
        case WindowEvent::QuitRequest:
            return FrameLoopEnd::QuitRequest;
        case WindowEvent::Close:
            host.closeNow();
            return FrameLoopEnd::Closed;
        case WindowEvent::Space:
            host.setPaused(!host.paused());
            redraw = true;
            break;
        case WindowEvent::Left:
            host.seekBy(-kShortSeekSeconds);
            redraw = true;
            break;
        case WindowEvent::Right:
            host.seekBy(kShortSeekSeconds);
            redraw = true;
            break;
        case WindowEvent::Down:
            host.seekBy(-kLongSeekSeconds);
            redraw = true;
            break;
        case WindowEvent::Up:
            host.seekBy(kLongSeekSeconds);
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
            redraw = true;
            break;
        case WindowEvent::Other:
            break;
        }
    }
}
