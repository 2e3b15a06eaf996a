#include "app/frame_loop.h"

FrameLoopEnd runFrameLoop(FrameLoopHost& host, NodeGraph& graph)
{
    for (;;) {
        // Equality ends the loop, and so does a NaN on either side.
        float t = graph.graphTime();
        if (!(graph.endTime > t))
            return FrameLoopEnd::EndTime;

        switch (host.pollEvent()) {
        case WindowEvent::None:
            graph.evaluateFrame();
            host.present();
            ++graph.frameCounter;
            break;
        case WindowEvent::Escape:
            host.postQuitRequest();
            break;
        case WindowEvent::QuitRequest:
            return FrameLoopEnd::QuitRequest;
        case WindowEvent::Close:
            host.closeNow();
            return FrameLoopEnd::Closed;
        case WindowEvent::Other:
            break;
        }
    }
}
