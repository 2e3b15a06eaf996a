// The show: the start-up sequence in its fixed order, the frame loop, the end.
// Each step relies on the ones before it: the context before the entry
// table, the table before any program or framebuffer work, the graph before
// the project, the project before its programs compile.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "app/frame_loop.h"
#include "app/modes.h"
#include "app/progress_bar.h"
#include "graph/node_graph.h"
#include "platform/gl_context.h"
#include "platform/mode_dialog.h"
#include "platform/window.h"

namespace {

class ShowHost final : public FrameLoopHost {
public:
    ShowHost(Window& window, GlContext& context) : window_(window), context_(context) {}
    WindowEvent pollEvent() override { return window_.pollEvent(); }
    void postQuitRequest() override { window_.postQuitRequest(); }
    void present() override { context_.swap(); }
    void closeNow() override
    {
        // A closed window ends the process here, music thread and all; only
        // the desktop's display mode is put back first.
        window_.restoreDisplayMode();
        std::fflush(nullptr);
        std::_Exit(0);
    }

private:
    Window& window_;
    GlContext& context_;
};

enum class Choice { Chosen, Cancelled, Failed };

// Step 1: the size from --mode, or from the dialog over display 0's modes.
Choice chooseScreenSize(const Options& options, ScreenSize* screen)
{
    if (options.displayMode) {
        *screen = screenSizeFor(options.displayMode->width, options.displayMode->height);
        return Choice::Chosen;
    }
    std::vector<RawDisplayMode> raw;
    std::string error;
    std::string driver;
    if (!listDisplayModes(&raw, &error, &driver)) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return Choice::Failed;
    }
    DisplayModeList list = buildDisplayModeList(raw);
    if (list.entries.empty()) {
        std::fprintf(stderr, "VIDEO: display 0 offers no 32-bit mode (video driver: %s)\n", driver.c_str());
        return Choice::Failed;
    }
    int chosen = -1;
    switch (runModeDialog(list.labels, list.preselected, &chosen, &error)) {
    case ModeDialogResult::Cancelled:
        return Choice::Cancelled;
    case ModeDialogResult::Failed:
        std::fprintf(stderr, "DIALOG: %s\n", error.c_str());
        return Choice::Failed;
    case ModeDialogResult::Chosen:
        break;
    }
    const DisplayModeEntry& e = list.entries[static_cast<size_t>(chosen)];
    *screen = screenSizeFor(static_cast<int32_t>(e.width), static_cast<int32_t>(e.height));
    return Choice::Chosen;
}

}  // namespace

int runShow(const Options& options)
{
    // One connection to the display from the mode list to the end.
    std::string error;
    std::unique_ptr<VideoSession> video = VideoSession::start(&error);
    if (!video) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return 1;
    }

    // 1. The display mode: --mode, or the dialog; cancelling ends the run.
    ScreenSize screen;
    switch (chooseScreenSize(options, &screen)) {
    case Choice::Cancelled:
        return 0;
    case Choice::Failed:
        return 1;
    case Choice::Chosen:
        break;
    }

    // 2-6. The mode change and the window titled "Vantorix", hidden until
    // step 9, cursor hidden. --windowed keeps the desktop's mode.
    WindowOptions windowOptions;
    windowOptions.width = screen.screenWidth;
    windowOptions.height = screen.screenHeight;
    windowOptions.fullscreen = !options.windowed;
    windowOptions.hidden = true;
    windowOptions.hideCursor = true;
    windowOptions.title = "Vantorix";
    std::unique_ptr<Window> window = Window::open(windowOptions, &error);
    if (!window) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return 1;
    }

    // 8. The legacy OpenGL context and the entry-point table, all or nothing.
    std::unique_ptr<GlContext> context = GlContext::create(*window, &error);
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return 1;
    }
    if (!loadGlEntryTable(&error)) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return 1;
    }

    // 9. Show the window.
    window->show();

    // 10. One black frame (the default clear colour).
    glClear(GL_COLOR_BUFFER_BIT);
    context->swap();

    // 11. The node graph, empty.
    NodeGraph graph;

    // 12. PLUG-IN (lead): register the operators, then LoadProject(graph, screen):
    // the nodes, endTime, rootIndex and the outline font. Until then the
    // show has no end of its own.
    graph.endTime = std::numeric_limits<float>::infinity();

    // 13. PLUG-IN (lead): compileAllPrograms, 42 programs in index order, one
    // progress step after each: [&](int i) { drawCompileProgress(i, *context); }.

    // 14-16. PLUG-IN (lead): LoadMusic (decode both files, start the music
    // thread), the hand-over to the paused device, the restart, and
    // graph.clock = the audio clock.

    // 17. The frame loop, until Escape or the end time; a closed window
    // ends the process inside it.
    ShowHost host(*window, *context);
    runFrameLoop(host, graph);

    // 18. PLUG-IN (lead): StopMusic.

    // 19. The window's destructor puts the desktop's display mode back.
    return 0;
}
