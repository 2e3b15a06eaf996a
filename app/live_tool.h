// A tool of the live show (the editor), called by the frame loop: each
// event first, then around every frame drawn. A tool that is closed does
// nothing in any of them.
#pragma once
#include "platform/window.h"

class LiveTool {
public:
    virtual ~LiveTool() = default;
    // Each event before the show's keys act on it; true when the tool took
    // it (the show then does not see it, and the picture is drawn again).
    virtual bool takeEvent(WindowEvent event) = 0;
    // Before the frame is evaluated.
    virtual void beforeFrame() = 0;
    // Over the finished frame, before it is presented.
    virtual void afterFrame() = 0;
    // True while the tool's own picture needs frames though the show is
    // paused (a panel settling after a click).
    virtual bool wantsFrame() const = 0;
};
