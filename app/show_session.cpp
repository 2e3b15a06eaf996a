/*
 * Brings up a session and takes it down. The screen size and the operators are set before the
 * project loads, and the programs compile against the loaded graph; a failed step returns null
 * with its reason in `error`.
 */
#include "app/show_session.h"

#include "platform/outline_font.h"
#include "project/embedded_project.h"
#include "project/loader.h"
#include "project/operators.h"
#include "render/operators.h"
#include "render/programs.h"
#include "render/screen.h"

std::unique_ptr<ShowSession> ShowSession::start(int32_t screenWidth, int32_t screenHeight,
                                                const std::function<void(int)>& compileProgress,
                                                std::string* error, bool verbose)
{
    setScreenSize(screenWidth, screenHeight);
    registerDrawingOperators();
    registerProjectOperators();

    // Owned from here on: the early returns below run the destructor, which must therefore cope
    // with a partly built session.
    std::unique_ptr<ShowSession> session(new ShowSession);
    std::string why;
    bool fontFailed = false;
    // The flag tells a font failure from other load failures, as both arrive in `why`.
    auto createFont = [&fontFailed, verbose](std::string* e) {
        fontFailed = !CreateOutlineFont(e, verbose);
        return !fontFailed;
    };
    if (!LoadProject(session->graph_, embeddedProjectBlob(), &why, createFont)) {
        // The font's own message carries its tag already.
        *error = fontFailed ? why : "PROJECT: " + why;
        return nullptr;
    }
    if (!compileAllPrograms(session->graph_, compileProgress)) {
        *error = "GL: a built-in shader program does not compile or link (see above)";
        return nullptr;
    }
    return session;
}

ShowSession::~ShowSession()
{
    // Nodes own render targets: delete them while the context is current.
    for (Node*& n : graph_.nodes) {
        // Empty slots need no test, as deleting null does nothing.
        delete n;
        n = nullptr;
    }
    releasePrograms();
    DestroyOutlineFont();
}
