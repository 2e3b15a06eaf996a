// The show: the start-up sequence in its fixed order, the frame loop, the end.
// Each step relies on the ones before it: the context before the entry
// table, the table before any program or framebuffer work, the graph before
// the project, the project before its programs compile.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/display_modes.h"
#include "app/editor_sync.h"
#include "app/frame_loop.h"
#include "app/live_context.h"
#include "app/live_reload.h"
#include "app/modes.h"
#include "app/progress_bar.h"
#include "app/time_line_tool.h"
#include "audio/music_location.h"
#include "audio/music_player.h"
#if VX_EDITOR
#include "editor/editor_shell.h"
#endif
#include "graph/clock.h"
#include "graph/node_graph.h"
#include "platform/gl_context.h"
#include "platform/mode_dialog.h"
#include "platform/tcp_client.h"
#include "platform/window.h"
#include "project/loader.h"
#include "project/show_project.h"
#include "project/sync_section.h"
#include "project/title_section.h"
#include "render/screen.h"
#include "render/shader_folder.h"
#include "show/show_session.h"
#include "sync/sync_player.h"

namespace {

// The window, the context and the music for the frame loop, and the
// transport every tool moves the show with.
class ShowHost final : public FrameLoopHost, public ShowTransport {
public:
    ShowHost(Window& window, GlContext& context, MusicPlayer& music, ShowSession& session, bool verbose)
        : window_(window), context_(context), music_(music), session_(session), verbose_(verbose)
    {
    }
    WindowEvent pollEvent() override { return window_.pollEvent(); }
    WindowEvent waitEvent() override { return window_.waitEvent(); }
    void nap() override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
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

    bool paused() const override { return music_.paused(); }
    void setPaused(bool paused, const char* tag) override
    {
        music_.setPaused(paused);
        ++moves_;
        if (verbose_)
            std::fprintf(stderr, "%s: %s at %.2f s%s\n", tag, paused ? "paused" : "playing", pictureSeconds(),
                         offsetNote().c_str());
    }
    // Clamped to the show's last frame: the show ends only by playing to
    // its end.
    void seekTo(double seconds, const char* tag) override
    {
        music_.seek(std::min(showFrameAt(seconds), musicFrameOf(lastFrameBefore(session_.graph().endTime))));
        ++moves_;
        if (verbose_)
            std::fprintf(stderr, "%s: seek to %.2f s%s\n", tag, pictureSeconds(), offsetNote().c_str());
    }
    void seekToPictureFrame(uint64_t pictureFrame) override { music_.seek(musicFrameOf(pictureFrame)); }
    double musicSeconds() const override { return music_.clock().position() / kMusicFramesPerSecond; }
    // The show time of the picture on screen: the clock the graph reads,
    // the music's shifted by --av-offset (which only music has).
    double pictureSeconds() const override
    {
        return double(music_.clock().framesPlayed()) / kMusicFramesPerSecond;
    }
    uint64_t moves() const override { return moves_; }

private:
    std::string offsetNote() const
    {
        const int ms = music_.clock().avOffsetMs();
        return ms != 0 ? " (--av-offset " + std::to_string(ms) + " ms)" : std::string();
    }
    // The music's frame while the picture, --av-offset behind it, shows
    // `pictureFrame`.
    uint64_t musicFrameOf(uint64_t pictureFrame) const
    {
        return uint64_t(std::max<int64_t>(0, int64_t(pictureFrame) + avOffsetFrames(music_.clock().avOffsetMs())));
    }
    Window& window_;
    GlContext& context_;
    MusicPlayer& music_;
    ShowSession& session_;
    const bool verbose_;
    uint64_t moves_ = 0;
};

// Until the frame loop runs, Escape, the window's close and an interrupt are
// looked for between the start-up's steps (each program compiled, each
// warm-up draw, the music's priming): they end the process there and then,
// the desktop's display mode put back first. Other events stay queued for
// the frame loop.
void leaveIfAsked(Window& window)
{
    if (!window.endAsked())
        return;
    window.restoreDisplayMode();
    std::fflush(nullptr);
    std::_Exit(0);
}

// Waits `wait` while still taking Escape (the music's priming).
void waitLeavable(Window& window, std::chrono::milliseconds wait, const std::function<bool()>& done = {})
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until && !(done && done())) {
        leaveIfAsked(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

enum class Choice { Chosen, Cancelled, Failed, Refused };

// Step 1: the size from --mode, or from the dialog over display 0's modes.
Choice chooseScreenSize(const Options& options, std::span<const uint8_t> blob, ScreenSize* screen)
{
    std::vector<RawDisplayMode> raw;
    std::string error;
    std::string driver;
    if (!listDisplayModes(&raw, &error, &driver)) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return Choice::Failed;
    }
    DisplayModeList list = buildDisplayModeList(raw);
    if (options.displayMode) {
        // A mode the display does not offer would be replaced by another, and
        // a window larger than the screen cropped: neither shows the show.
        const uint32_t width = static_cast<uint32_t>(options.displayMode->width);
        const uint32_t height = static_cast<uint32_t>(options.displayMode->height);
        RawDisplayMode desktop;
        if (options.windowed && !desktopDisplayMode(&desktop, &error)) {
            std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
            return Choice::Failed;
        }
        if (const std::string refusal = modeRefusal(list, desktop, width, height, options.windowed);
            !refusal.empty()) {
            std::fprintf(stderr, "VIDEO: %s\n", refusal.c_str());
            return Choice::Refused;
        }
        *screen = screenSizeFor(options.displayMode->width, options.displayMode->height);
        return Choice::Chosen;
    }
    if (list.entries.empty()) {
        std::fprintf(stderr, "VIDEO: display 0 offers no 32-bit mode (video driver: %s)\n", driver.c_str());
        return Choice::Failed;
    }
    int chosen = -1;
    // A show with a title of its own (a packed show, say) names the dialog.
    const std::string title = projectTitle(blob);
    switch (runModeDialog(list.labels, list.preselected, &chosen, &error, title.empty() ? "Choose!" : title)) {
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
    // The show main.cpp chose, from here on read through the tools' context.
    LiveContext live;
    live.show = ChosenShow{showProjectBlob(), showProjectSource(), options.projectFile};
    live.shaders = shaderFolder();
    live.verbose = options.verbose;
    live.watching = options.watch;
    const std::span<const uint8_t> blob = live.show.blob;

    // A start past the show's end would end it at once, without a word.
    if (options.startSeconds) {
        const std::optional<float> end = projectEndTime(blob);
        if (end && !(*end > graphTimeFromFrames(static_cast<uint32_t>(showFrameAt(*options.startSeconds))))) {
            std::fprintf(stderr, "SHOW: --start %g s lies at or past the show's end, %g s\n", *options.startSeconds,
                         double(*end) / 2.0);
            return 2;
        }
    }

    std::string error;
    // A build that cannot watch files says so before any window opens.
    if (options.watch && !FileWatch::create(&error)) {
        std::fprintf(stderr, "WATCH: %s\n", error.c_str());
        return 2;
    }

    // --sync: the show must have sync tracks, and the editor's host an
    // address, before any window opens.
    if (options.syncAddress) {
        if (!hasSyncSection(blob)) {
            std::fprintf(stderr, "SYNC: the show has no sync tracks to follow: give --project a show with a "
                                 "\"sync\" section (see the README, Syncing to the music)\n");
            return 2;
        }
        std::string host;
        uint16_t port = 0;
        if (parseSyncAddress(*options.syncAddress, &host, &port) &&
            TcpConnection::resolve(host, port, &error).empty()) {
            std::fprintf(stderr, "SYNC: %s\n", error.c_str());
            return 2;
        }
    }

    // One connection to the display from the mode list to the end.
    std::unique_ptr<VideoSession> video = VideoSession::start(&error);
    if (!video) {
        std::fprintf(stderr, "VIDEO: %s\n", error.c_str());
        return 1;
    }

    // 1. The display mode: --mode, or the dialog; cancelling ends the run.
    ScreenSize screen;
    switch (chooseScreenSize(options, blob, &screen)) {
    case Choice::Cancelled:
        return 0;
    case Choice::Failed:
        return 1;
    case Choice::Refused:
        return 2;
    case Choice::Chosen:
        break;
    }

    // 2-6. The mode change and the window titled "Vantorix" (or the show's
    // own title), hidden until step 9, cursor hidden. --windowed keeps the
    // desktop's mode.
    WindowOptions windowOptions;
    windowOptions.width = screen.screenWidth;
    windowOptions.height = screen.screenHeight;
    windowOptions.fullscreen = !options.windowed;
    windowOptions.hidden = true;
    windowOptions.hideCursor = true;
    const std::string title = projectTitle(blob);
    windowOptions.title = title.empty() ? "Vantorix" : title.c_str();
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

    // Frames are paced by the display's refresh (--vsync off: as fast as
    // they draw).
    const int interval = context->setVsync(options.vsync);
    if (options.verbose)
        std::fprintf(stderr, "VIDEO: swap interval %d (%s)\n", interval,
                     interval < 0 ? "adaptive vsync" : interval > 0 ? "vsync" : "no vsync");

    // 9. Show the window.
    window->show();

    // 10. One black frame (the default clear colour).
    glClear(GL_COLOR_BUFFER_BIT);
    context->swap();

    // 11-13. The node graph, every operator kind, the embedded project with
    // its outline font (endTime, rootIndex) and its sizes at --scale, then
    // the 42 programs in index order, the warm-up draws and the first frame
    // at the start time (every target made, the picture in the back
    // buffer), the bar advancing after each.
    const uint64_t startFrame = showFrameAt(options.startSeconds.value_or(0.0));
    const auto barStep = [&](int i) {
        drawCompileProgress(i, *context);
        leaveIfAsked(*window);
    };
    ProgressOverPicture overPicture(barStep, screen.screenWidth, screen.screenHeight);
    std::unique_ptr<ShowSession> session = ShowSession::start(
        screen.screenWidth, screen.screenHeight, barStep, &error,
        options.scale, options.verbose,
        FirstFrame{static_cast<uint32_t>(startFrame), [&overPicture](int i) { overPicture.step(i); }});
    if (!session) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    NodeGraph& graph = session->graph();

    // --watch: the project file and --shader-dir followed from here on.
    std::unique_ptr<LiveReload> reload;
    if (options.watch) {
        reload = LiveReload::start(options, *session, live.shaders, &error);
        if (!reload) {
            std::fprintf(stderr, "WATCH: %s\n", error.c_str());
            return 2;
        }
    }

    // --sync: the editor is connected from the frame loop on (a show
    // without one plays on, and the player looks for it every second).
    std::unique_ptr<EditorSync> syncLink;
    if (options.syncAddress) {
        syncLink = EditorSync::start(*options.syncAddress, options.projectFile, session->syncTimeline(),
                                   session->syncFile(), &error);
        if (!syncLink) {
            std::fprintf(stderr, "SYNC: %s\n", error.c_str());
            return 2;
        }
    }

    // 14-16. LoadMusic starts the music thread, which opens the device,
    // queues the first blocks and pauses; after the pause the sound starts
    // and the clock runs. Without music the show stands at time 0.
    MusicPlayer music;
    MusicOptions musicOptions;
    const MusicLocation musicLocation = locateMusic(options.verbose);
    musicOptions.introPath = musicLocation.introPath();
    musicOptions.loopPath = musicLocation.loopPath();
    musicOptions.silent = options.silent;
    musicOptions.avOffsetMs = static_cast<int>(options.avOffsetMs.value_or(0.0));
    // --start puts picture and music at that time, as a seek before the
    // first frame would.
    // Without music the seek only moves the clock.
    if (music.start(musicOptions)) {
        waitLeavable(*window, std::chrono::milliseconds(300));
        waitLeavable(*window, std::chrono::seconds(2),
                     [&music] { return music.waitUntilPrimed(std::chrono::milliseconds(0)); });
    }
    if (options.startSeconds)
        music.seek(startFrame);
    music.restart();
    graph.clock = &music.clock();
    // The first frame, drawn inside the bar, goes on screen as the music
    // starts; the loop draws from the next one on.
    context->swap();
    ++graph.frameCounter;

    // 17. The frame loop, until Escape or the end time; a closed window
    // ends the process inside it. Its tools, in the order they see events
    // and draw: the time line (keys and overlay), live reload, the sync
    // link, the show's editor (F2, or open from the start with --edit).
    ShowHost host(*window, *context, music, *session, options.verbose);
    live.session = session.get();
    live.music = &music;
    live.transport = &host;
    live.screen = Screen{screen.screenWidth, screen.screenHeight, computeLetterboxHeight(screen.screenWidth)};
    TimeLineTool timeLine(live);
    std::vector<std::unique_ptr<LiveTool>> tools;
    if (reload)
        tools.push_back(std::make_unique<LiveReloadTool>(live, std::move(reload)));
    if (syncLink)
        tools.push_back(std::make_unique<SyncLinkTool>(live, std::move(syncLink)));
#if VX_EDITOR
    auto shell = std::make_unique<EditorShell>(*window, live);
    if (options.edit && !shell->open(&error)) {
        std::fprintf(stderr, "EDITOR: %s\n", error.c_str());
        return 1;
    }
#endif
    std::vector<LiveTool*> order{&timeLine};
    for (const std::unique_ptr<LiveTool>& t : tools)
        order.push_back(t.get());
#if VX_EDITOR
    order.push_back(shell.get());
#endif
    if (!music.startProblem().empty())
        timeLine.showNotice("AUDIO: " + music.startProblem());
    runFrameLoop(host, graph, order);

    // 18. Stop the music thread (at most 10 s). A thread that did not end
    // may still be inside SDL's audio code: leave without tearing SDL down
    // under it, only the desktop's display mode put back.
    if (!music.StopMusic())
        std::fprintf(stderr, "AUDIO: the music thread did not stop in time; leaving without it\n");

#if VX_EDITOR
    // The editor's layout is kept for the next run (its settings file).
    shell.reset();
#endif

    // 19. The desktop's display mode put back, and out: taking the graph,
    // the programs, the context, the window and SDL down one by one would
    // keep the show's window up several frames longer (about 60 ms of a
    // 100 ms budget on llvmpipe), and the system frees all of it with the
    // process.
    host.closeNow();
    return 0;
}
