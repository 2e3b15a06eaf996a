// The offscreen OpenGL context and the show started in it at a screen size
// and render scale, as the offline modes that draw the show open them.
// No window: SDL's offscreen driver (platform/gl_context).
#pragma once
#include <memory>

#include "platform/gl_context.h"
#include "project/render_scale.h"
#include "show/show_session.h"

struct OfflineShow {
    // Declared in this order so that the session, whose targets and programs
    // need the context current, goes first.
    std::unique_ptr<OffscreenGl> context;
    std::unique_ptr<ShowSession> session;
};

// Both parts, or null parts after one line on stderr ("GL: ..." or the
// start-up's own tagged line).
OfflineShow openOfflineShow(int width, int height, const RenderScale& scale);
