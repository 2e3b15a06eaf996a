/*
 * Opens the offscreen context, then starts the session in it; if either step fails, one line goes
 * to stderr and the caller gets both parts null.
 */
#include "offline/offline_show.h"

#include <cstdio>
#include <string>

OfflineShow openOfflineShow(int width, int height, const RenderScale& scale)
{
    OfflineShow show;
    std::string error;
    show.context = openOffscreenGl(width, height, &error);
    if (!show.context) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return {};
    }
    show.session = ShowSession::start(width, height, {}, &error, scale);
    if (!show.session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    return show;
}
