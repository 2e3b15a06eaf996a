// The show: the start-up sequence in its fixed order, the frame loop, the end.
// Each step relies on the ones before it: the context before the entry
// table, the table before any program or framebuffer work, the graph before
// the project, the project before its programs compile.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/display_modes.h"
#include "app/editor_sync.h"
#include "app/frame_loop.h"
#include "app/live_reload.h"
#include "app/modes.h"
#include "app/overlay.h"
#include "app/progress_bar.h"
#include "audio/music_location.h"
#include "audio/music_player.h"
#include "editor/editor_shell.h"
#include "editor/model/bookmark_store.h"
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
#include "show/show_session.h"
#include "sync/sync_player.h"

namespace {

// How long a notice (the show without music) stays on the picture.
constexpr double kNoticeSeconds = 8.0;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class ShowHost final : public FrameLoopHost {
public:
    ShowHost(Window& window, GlContext& context, MusicPlayer& music, ShowSession& session, LiveReload* live,
             EditorSync* sync, bool verbose)
        : window_(window), context_(context), music_(music), session_(session), live_(live), sync_(sync),
          verbose_(verbose)
    {
    }
    WindowEvent pollEvent() override { return window_.pollEvent(); }
    WindowEvent waitEvent() override
    {
        if (!sync_ && !live_)
            return window_.waitEvent();
        // Paused, a save and an editor's command count as events too: they
        // show at once, not when the show plays again.
        for (;;) {
            if (const WindowEvent e = window_.pollEvent(); e != WindowEvent::None)
                return e;
            if (followFiles() || (sync_ && followEditor()))
                return WindowEvent::Redraw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void postQuitRequest() override { window_.postQuitRequest(); }
    void present() override
    {
        context_.swap();
        if (traceSync_)
            traceFrame();
    }
    void closeNow() override
    {
        // A closed window ends the process here, music thread and all; only
        // the desktop's display mode is put back first.
        window_.restoreDisplayMode();
        std::fflush(nullptr);
        std::_Exit(0);
    }

    bool paused() const override { return music_.paused(); }
    void setPaused(bool paused) override
    {
        pause(paused, "KEYS");
        if (sync_)
            sync_->moved(pictureRow());
    }
    // Seeks move the music; the picture follows it at the offset.
    void seekBy(double seconds) override { seekTo(musicSeconds() + seconds); }
    void seekToStart() override { seekTo(0.0); }
    void toggleOverlay() override { overlay_.toggle(); }
    // What the error panel shows, for the editor's Problems panel.
    const std::string& problem() const { return overlay_.problem(); }
    double pictureTime() const { return pictureSeconds(); }
    // The editor's Time line panel: scrubbing seeks as the arrow keys do,
    // the section loops picture and music.
    TimelineSource timelineSource(const std::string& showFile)
    {
        auto store = std::make_shared<BookmarkStore>();
        if (std::string error; !store->open(showFile, &error, document(showFile)))
            std::fprintf(stderr, "EDITOR: the bookmarks are kept for this run only: %s\n", error.c_str());
        return {[this] { return pictureSeconds(); }, double(session_.graph().endTime) / 2.0,
                [this] { return music_.paused(); }, [this](bool p) { setPaused(p); },
                [this](double t) { seekTo(t + music_.clock().avOffsetMs() / 1000.0); },
                [this](double a, double b) {
                    music_.setSection(a < b ? SectionLoop{showFrameAt(a), showFrameAt(b)} : SectionLoop{});
                    if (verbose_)
                        std::fprintf(stderr, "EDITOR: loop %.3f to %.3f s, at %.3f s\n", a, b, pictureSeconds());
                },
                music_.music(), timeline() ? std::optional(timeline()->tempo) : std::nullopt, store->seconds(),
                [store](const std::vector<double>& b, std::string* e) { return store->save(b, e); }, store->file()};
    }
    // The editor's Curves panel: edits of the show file's document, each
    // taken into the running show at once.
    CurvesSource curvesSource(const std::string& showFile)
    {
        const std::shared_ptr<ShowDocument> doc = document(showFile);
        auto play = [this, doc](std::string* why) { return session_.reloadProject(doc->blob(), why); };
        return {[doc] { return doc ? &doc->project() : nullptr; },
                [doc, play](const ShowEdit& e, std::string* why) { return doc && doc->apply(e, why) && play(why); },
                [doc, play] { std::string why; return doc && doc->undo() && play(&why); },
                [doc, play] { std::string why; return doc && doc->redo() && play(&why); },
                [doc] { return doc ? doc->save().message : std::string(); }, [this] { return pictureSeconds(); },
                timeline() ? std::optional(timeline()->tempo) : std::nullopt};
    }
    // The editor's Text panel, on the same document and the same way.
    TextSource textSource(const std::string& showFile)
    {
        const CurvesSource c = curvesSource(showFile);
        return {c.project, c.apply, c.undo, c.redo, c.save};
    }
    // The show file the editor's panels edit, opened once; null without one.
    std::shared_ptr<ShowDocument> document(const std::string& showFile)
    {
        if (!documentTried_ && !showFile.empty()) {
            documentTried_ = true;
            document_ = std::make_shared<ShowDocument>();
            if (std::string error; !document_->open(showFile, &error)) {
                std::fprintf(stderr, "EDITOR: the show file is not edited here: %s\n", error.c_str());
                document_.reset();
            }
        }
        return document_;
    }
    // A line on the picture for a few seconds, as on standard error.
    void showNotice(std::string text) { overlay_.setNotice(std::move(text), kNoticeSeconds); }
    void beforeFrame() override
    {
        followFiles();
        if (sync_) {
            followEditor();
            if (!music_.paused())
                sync_->playing(pictureRow());
        }
    }
    void drawOverlay() override
    {
        // The clock is read only for an overlay on screen.
        const bool shown = overlay_.shown();
        overlay_.draw(screen, shown ? pictureSeconds() : 0.0, music_.paused(), steadySeconds(),
                      music_.clock().avOffsetMs(), shown ? syncText() : std::string());
    }

private:
    double musicSeconds() const { return music_.clock().position() / kMusicFramesPerSecond; }
    // The show time of the picture on screen: the clock the graph reads,
    // the music's shifted by --av-offset (which only music has).
    double pictureSeconds() const { return double(music_.clock().framesPlayed()) / kMusicFramesPerSecond; }
    // The show's tempo: its own, or (a show reloaded without one) the
    // editor link's.
    const SyncTimeline* timeline() const
    {
        if (const SyncTimeline* t = session_.syncTimeline().get())
            return t;
        return sync_ ? sync_->timeline().get() : nullptr;
    }
    double pictureRow() const { return timeline() ? timeline()->tempo.rowAt(pictureSeconds()) : 0.0; }
    // "row 664  bar 21:3  editor connected" for a show with sync tracks.
    std::string syncText() const
    {
        const SyncTimeline* t = timeline();
        if (!t)
            return {};
        return syncOverlayText(t->tempo, pictureRow(),
                               sync_ ? std::optional<bool>(sync_->connected()) : std::nullopt);
    }
    std::string offsetNote() const
    {
        const int ms = music_.clock().avOffsetMs();
        return ms != 0 ? " (--av-offset " + std::to_string(ms) + " ms)" : std::string();
    }
    void pause(bool paused, const char* tag)
    {
        music_.setPaused(paused);
        if (verbose_)
            std::fprintf(stderr, "%s: %s at %.2f s%s\n", tag, paused ? "paused" : "playing", pictureSeconds(),
                         offsetNote().c_str());
    }
    // Clamped to the show's last frame: the show ends only by playing to
    // its end.
    void seekTo(double seconds)
    {
        music_.seek(std::min(showFrameAt(seconds), musicFrameOf(lastFrameBefore(session_.graph().endTime))));
        if (verbose_)
            std::fprintf(stderr, "KEYS: seek to %.2f s%s\n", pictureSeconds(), offsetNote().c_str());
        if (sync_)
            sync_->moved(pictureRow());
    }
    // --watch: takes the saves; true when one was taken or refused.
    bool followFiles()
    {
        if (!live_ || !live_->poll(session_, pictureSeconds()))
            return false;
        overlay_.setProblem(live_->problem());
        if (sync_ && session_.syncTimeline() != sync_->timeline())
            sync_->replaceTimeline(session_.syncTimeline() ? session_.syncTimeline() : std::make_shared<SyncTimeline>(),
                                   session_.syncFile());
        return true;
    }
    // The music's frame while the picture, --av-offset behind it, shows
    // `pictureFrame`.
    uint64_t musicFrameOf(uint64_t pictureFrame) const
    {
        return uint64_t(std::max<int64_t>(0, int64_t(pictureFrame) + avOffsetFrames(music_.clock().avOffsetMs())));
    }
    // The show as the editor moves it.
    class EditedShow final : public SyncPlayer {
    public:
        explicit EditedShow(ShowHost& host) : host_(host) {}
        bool paused() const override { return host_.music_.paused(); }
        void setPaused(bool paused) override { host_.pause(paused, "SYNC"); }
        void seekToRow(uint32_t row) override
        {
            // The picture's first frame of that row.
            host_.music_.seek(host_.musicFrameOf(firstFrameOfRow(tempo(), row, kMusicFramesPerSecond)));
            if (host_.verbose_)
                std::fprintf(stderr, "SYNC: row %u at %.4f s\n", row, host_.pictureSeconds());
        }
        uint32_t lastRow() const override { return lastShowRow(tempo(), host_.session_.graph().endTime); }

    private:
        const SyncTempo& tempo() const { return host_.sync_->timeline()->tempo; }
        ShowHost& host_;
    };
    // Carries out what the editor asked; true when the picture changes.
    bool followEditor()
    {
        EditedShow show(*this);
        const bool changed = carryOutEditorRequests(sync_->poll(steadySeconds(), show.lastRow() + 1), show);
        if (changed && traceSync_ && commandAt_ < 0)
            commandAt_ = steadySeconds();
        return changed;
    }
    // VANTORIX_SYNC_TRACE=1 (bench/sync_latency.py): when an editor's
    // command was taken, and when the first frame drawn after it went on
    // screen, on the steady clock.
    void traceFrame()
    {
        const double now = steadySeconds();
        if (commandAt_ >= 0)
            std::fprintf(stderr, "SYNC: trace: command taken at %.6f s, frame presented at %.6f s, the one before at "
                                 "%.6f s\n",
                         commandAt_, now, lastPresent_);
        commandAt_ = -1.0;
        lastPresent_ = now;
    }
    Window& window_;
    GlContext& context_;
    MusicPlayer& music_;
    ShowSession& session_;
    LiveReload* live_;  // --watch; null without it
    EditorSync* sync_;  // --sync; null without it
    const bool verbose_;
    const bool traceSync_ = sync_ && std::getenv("VANTORIX_SYNC_TRACE") != nullptr;
    double commandAt_ = -1.0;
    double lastPresent_ = 0.0;
    Overlay overlay_;
    std::shared_ptr<ShowDocument> document_;  // the editor's, once it has opened
    bool documentTried_ = false;
};

enum class Choice { Chosen, Cancelled, Failed, Refused };

// Step 1: the size from --mode, or from the dialog over display 0's modes.
Choice chooseScreenSize(const Options& options, ScreenSize* screen)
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
    const std::string title = projectTitle(showProjectBlob());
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
    // A start past the show's end would end it at once, without a word.
    if (options.startSeconds) {
        const std::optional<float> end = projectEndTime(showProjectBlob());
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
        if (!hasSyncSection(showProjectBlob())) {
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
    switch (chooseScreenSize(options, &screen)) {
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
    const std::string title = projectTitle(showProjectBlob());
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
    const auto barStep = [&](int i) { drawCompileProgress(i, *context); };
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
    std::unique_ptr<LiveReload> live;
    if (options.watch) {
        live = LiveReload::start(options, *session, &error);
        if (!live) {
            std::fprintf(stderr, "WATCH: %s\n", error.c_str());
            return 2;
        }
    }

    // --sync: the editor is connected from the frame loop on (a show
    // without one plays on, and the player looks for it every second).
    std::unique_ptr<EditorSync> editor;
    if (options.syncAddress) {
        editor = EditorSync::start(*options.syncAddress, options.projectFile, session->syncTimeline(),
                                   session->syncFile(), &error);
        if (!editor) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        music.waitUntilPrimed(std::chrono::seconds(2));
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
    // ends the process inside it.
    ShowHost host(*window, *context, music, *session, live.get(), editor.get(), options.verbose);
    // The show's editor: F2, or open from the start with --edit.
    EditorShell shell(*window, EditorContext{[&host] { return host.problem(); },
                                             [&] { return host.timelineSource(options.projectFile); },
                                             [&] { return host.curvesSource(options.projectFile); },
                                             [&] { return host.textSource(options.projectFile); },
                                             [&] {
                                                 return PreviewSource{[&graph] { return &graph; },
                                                                      [&host] { return host.pictureTime(); }};
                                             }});
    if (options.edit && !shell.open(&error)) {
        std::fprintf(stderr, "EDITOR: %s\n", error.c_str());
        return 1;
    }
    if (!music.startProblem().empty())
        host.showNotice("AUDIO: " + music.startProblem());
    runFrameLoop(host, graph, &shell);

    // 18. Stop the music thread (at most 10 s). A thread that did not end
    // may still be inside SDL's audio code: leave without tearing SDL down
    // under it, only the desktop's display mode put back.
    if (!music.StopMusic()) {
        std::fprintf(stderr, "AUDIO: the music thread did not stop in time; leaving without it\n");
        host.closeNow();
    }

    // 19. The window's destructor puts the desktop's display mode back.
    return 0;
}
