// A tool of the live show (the time line's keys and overlay, live reload,
// the sync link, the editor), called by the frame loop: each event first,
// then around every frame drawn. The loop knows no tool by name; what the
// tools share reaches them as one context (app/live_context.h). A tool that
// has nothing to do returns at once from each call.
#pragma once
#include "platform/window.h"

class LiveTool {
public:
    virtual ~LiveTool() = default;
    // Each event before the show's own handling (Escape, a closed window);
    // true when the tool took it (no later tool and not the loop sees it,
    // and the picture is drawn again).
    virtual bool takeEvent(WindowEvent event) = 0;
    // Before the frame is evaluated.
    virtual void beforeFrame() = 0;
    // Over the finished frame, before it is presented.
    virtual void afterFrame() = 0;
    // Once the frame is on screen.
    virtual void afterPresent() {}
    // True while the tool's own picture needs frames though the show is
    // paused (a panel settling after a click).
    virtual bool wantsFrame() const = 0;
    // True when the tool follows something outside the window (files, a
    // socket): paused, the loop then polls instead of waiting for events,
    // calling pollPaused between them.
    virtual bool followsOutside() const { return false; }
    // Paused, with no event waiting: takes what came from outside; true when
    // the picture changes.
    virtual bool pollPaused() { return false; }
};
