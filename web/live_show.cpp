#include "web/live_show.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/overlay.h"
#include "platform/webgl/web_socket_channel.h"
#include "platform/webgl/webgl_gl.h"
#include "project/show_project.h"
#include "project/sync_node.h"
#include "project/sync_section.h"
#include "show/show_session.h"
#include "web/clock_smoother.h"
#include "web/page_editor.h"
#include "web/page_sync.h"
#include "web/webgl_canvas.h"

extern "C" {
// web_audio.js
void vxAudioPrepare();
int vxAudioState();
void vxAudioPlay(double frame);
double vxAudioPause();
double vxAudioHeardFrame();
double vxAudioRenderedFrame();
double vxNowSeconds();
}

namespace {

constexpr double kFramesPerSecond = ClockSmoother::kFramesPerSecond;

struct LiveShow {
    double scale = 1.0;
    int width = 0;
    int height = 0;
    std::unique_ptr<ShowSession> session;
    ClockSmoother clock;
    bool started = false;
    bool paused = false;
    bool overlay = false;
    double lastFrameSeconds = -1.0;
    double frameMs = 0.0;  // a short running mean, for the overlay
    std::unique_ptr<PageSync> sync;  // ?sync=; null without it
    std::unique_ptr<PageEditor> editor;  // F2, or open from the start with ?edit
    // What the page cannot do now (a lost context, a canvas without targets
    // of its size), for the editor's Problems panel; "" when all is well.
    std::string problem;
    // Between a lost WebGL context and its return there is no session: the
    // picture stands, the music and the clock go on. The frame count and
    // the editor's keys carry over to the session built again.
    int32_t framesDrawn = 0;
    std::shared_ptr<SyncTimeline> keptTimeline;
};

LiveShow* show = nullptr;

// Plays (or, paused, holds) from a position of the music stream, at most
// the show's last frame: the show ends only by playing to its end.
void moveTo(double frames)
{
    frames = std::clamp(frames, 0.0, double(lastFrameBefore(show->session->graph().endTime)));
    show->clock.reset(frames, vxNowSeconds());
    if (!show->paused)
        vxAudioPlay(frames);
}

// Holds or plays picture and music together, from where the picture is.
void setPaused(bool paused)
{
    if (paused == show->paused)
        return;
    const double now = show->clock.position();
    show->paused = paused;
    if (paused) {
        vxAudioPause();
        show->clock.reset(now, vxNowSeconds());
    } else {
        moveTo(now);
    }
}

// The show as the editor moves it.
class ShowPlayer final : public PagePlayer {
public:
    bool paused() const override { return show->paused; }
    void setPaused(bool paused) override { ::setPaused(paused); }
    void seekTo(uint64_t frame) override { moveTo(double(frame)); }
    uint32_t pictureFrames() const override { return show->clock.framesPlayed(); }
    float endTime() const override { return show->session->graph().endTime; }
};
ShowPlayer player;

// A line of the editor link: on the console, on the status line, and in the
// page's data-sync-log (the last lines, for tools reading the page).
EM_JS(void, jsSyncLine, (const char* text), {
    const line = UTF8ToString(text);
    console.log(line);
    const kept = document.body.dataset.syncLog;
    const log = kept ? kept.split('\n') : [];
    log.push(line);
    document.body.dataset.syncLog = log.slice(-40).join('\n');
    const status = document.getElementById('status');
    if (status) status.textContent = line;
});

void syncLine(const std::string& line)
{
    jsSyncLine(line.c_str());
}

// For a show with sync tracks: the row the picture is drawn at and whether
// an editor is connected.
EM_JS(void, publishSync, (int row, int editor), {
    document.body.dataset.row = row;
    document.body.dataset.editor = ['none', 'no editor', 'connected'][editor];
});

// The show's position in seconds (and in the clock's frames), for people and
// tools looking at the page.
// `clockAt` is the moment (performance.now(), in seconds) the position is
// for: a tool reading it later knows how old it is.
EM_JS(void, publishShowTime, (double seconds, double frames, double drawn, double heard, double rendered, bool paused,
                              int musicState, double clockAt), {
    document.body.dataset.showTime = seconds.toFixed(3);
    document.body.dataset.clockAt = (clockAt * 1000).toFixed(1);
    document.body.dataset.frame = frames;
    document.body.dataset.framesDrawn = drawn;
    document.body.dataset.heard = heard.toFixed(3);
    document.body.dataset.rendered = rendered.toFixed(3);
    document.body.dataset.paused = paused ? 'yes' : 'no';
    document.body.dataset.music = ['loading', 'playing', 'silent'][musicState];
});

EM_JS(void, showStartScreen, (bool visible), {
    document.getElementById('start').hidden = !visible;
});

// The time line under the picture (Tab); an empty text hides it.
EM_JS(void, showOverlay, (const char* text), {
    const line = document.getElementById('overlay');
    line.textContent = UTF8ToString(text);
    line.hidden = !line.textContent;
});

// The row the picture is drawn at, as its SyncNodes reckon it.
double pictureRow(const SyncTimeline& timeline)
{
    return timeline.tempo.rowAt(musicSecondsAt(show->clock.framesPlayed()));
}

// The time line's sync part, for a show with sync tracks: its row and bar,
// and with ?sync= whether the editor is connected.
std::string syncText()
{
    const std::shared_ptr<SyncTimeline>& timeline = show->session->syncTimeline();
    if (!timeline)
        return {};
    return syncOverlayText(timeline->tempo, pictureRow(*timeline),
                           show->sync ? std::optional<bool>(show->sync->connected()) : std::nullopt);
}

// The render targets' size, for tools reading the page.
void publishRenderSize()
{
    const RenderSize size = show->session->renderSize();
    setBodyData("render-size", std::to_string(size.width) + "x" + std::to_string(size.height));
}

// The name a saved show downloads under: the ?project= file's without its
// extension, "invitation" for the embedded show.
std::string editorShowName(const std::string& project)
{
    if (project.empty())
        return "invitation";
    const size_t dot = project.rfind('.');
    return dot == 0 || dot == std::string::npos ? project : project.substr(0, dot);
}

// The show's graph, nodes, programs and font for the canvas's size: at the
// start, and again on a restored context. One line in `error` on failure.
bool buildSession(std::string* error)
{
    // The render targets take the canvas's letterbox, so ?scale (the canvas's
    // pixels against the window's) is the render scale, fitting the window.
    show->session = ShowSession::start(show->width, show->height, nullptr, error, RenderScale{true, 1.0});
    if (!show->session)
        return false;
    publishRenderSize();
    return true;
}

// Follows the window: the canvas gets its size times the pixel ratio and
// the scale, the show letterboxes into it, and the render targets take the
// letterbox's size, larger or smaller (a picture drawn small and stretched
// is blurred, one drawn large and shrunk costs for nothing).
void fitCanvas()
{
    int w = 0, h = 0;
    windowCanvasSize(show->scale, &w, &h);
    if (w == show->width && h == show->height)
        return;
    show->width = w;
    show->height = h;
    resizeWebGlCanvas(w, h);
    std::string error;
    if (!show->session->resizeScreen(w, h, &error)) {
        show->problem = "PROJECT: " + error;
        setStatus(show->problem);
    } else {
        show->problem.clear();
    }
    publishRenderSize();
}

EM_BOOL onFrame(double, void*)
{
    if (!show->started || !show->session)
        return EM_TRUE;
    fitCanvas();
    const double heard = vxAudioHeardFrame();
    const double rendered = vxAudioRenderedFrame();
    const double clockAt = vxNowSeconds();
    show->clock.update(heard, rendered, !show->paused, clockAt);
    // The editor's keys, pause and row apply to this frame.
    if (show->sync)
        show->sync->beforeFrame(player, vxNowSeconds());
    NodeGraph& graph = show->session->graph();
    graph.clock = &show->clock;
    graph.evaluateFrame();
    show->framesDrawn = ++graph.frameCounter;
    const double seconds = show->clock.position() / kFramesPerSecond;
    publishShowTime(seconds, show->clock.framesPlayed(), graph.frameCounter, heard / kFramesPerSecond,
                    rendered / kFramesPerSecond, show->paused, vxAudioState(), clockAt);
    if (const std::shared_ptr<SyncTimeline>& timeline = show->session->syncTimeline())
        publishSync(int(std::floor(pictureRow(*timeline))), show->sync ? (show->sync->connected() ? 2 : 1) : 0);
    const double now = vxNowSeconds();
    if (show->lastFrameSeconds >= 0.0) {
        const double ms = (now - show->lastFrameSeconds) * 1000.0;
        show->frameMs = show->frameMs > 0.0 ? show->frameMs + (ms - show->frameMs) * 0.1 : ms;
    }
    show->lastFrameSeconds = now;
    if (show->overlay)
        showOverlay(formatOverlayText(seconds, show->paused, show->frameMs > 0.0 ? 1000.0 / show->frameMs : 0.0,
                                      show->frameMs, 0, syncText())
                        .c_str());
    show->editor->afterFrame();
    return EM_TRUE;
}

// A lost context (a GPU process that died, a driver reset) takes every
// object of the show with it. The session lets go of its names now, while
// calls on the lost context do nothing, so that none of them is taken for
// an object of the restored one.
EM_BOOL onContextLost(int, const void*, void*)
{
    if (show->session) {
        show->keptTimeline = show->session->syncTimeline();
        show->session.reset();
    }
    show->editor->contextLost();
    show->problem = "GL: the WebGL context was lost; the picture stops until the browser gives it back";
    setStatus(show->problem);
    setBodyData("context", "lost");
    return EM_TRUE;  // lets the browser restore it
}

EM_BOOL onContextRestored(int, const void*, void*)
{
    setStatus("Vantorix: the WebGL context is back; compiling the show's programs again...");
    std::string error;
    if (!loadWebGlEntryTable(&error)) {
        setStatus("GL: " + error);
        return EM_TRUE;
    }
    if (!buildSession(&error)) {
        setStatus(error);
        return EM_TRUE;
    }
    if (show->keptTimeline)
        show->session->adoptSyncTimeline(show->keptTimeline);
    show->keptTimeline.reset();
    show->session->graph().frameCounter = show->framesDrawn;
    show->editor->contextRestored();
    show->problem.clear();
    setStatus("");
    setBodyData("context", "restored");
    return EM_TRUE;
}

void begin()
{
    show->started = true;
    showStartScreen(false);
    setStatus("");
    vxAudioPlay(0.0);
    show->clock.reset(0.0, vxNowSeconds());
}

EM_BOOL onClick(int, const EmscriptenMouseEvent*, void*)
{
    if (!show->started && show->session)
        begin();
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*)
{
    const std::string key = e->key;
    if (!show->started) {
        if ((key == " " || key == "Enter") && show->session) {
            begin();
            return EM_TRUE;
        }
        return EM_FALSE;
    }
    // The editor's keys first: F2, and while it is open what its panels take.
    if (show->editor->takeKey(*e))
        return EM_TRUE;
    // Held keys repeat for seeking; pause, restart and the overlay act once
    // per press (the repeats are still taken, so the page does not scroll).
    if (e->repeat && (key == " " || key == "Home" || key == "Tab"))
        return EM_TRUE;
    const double now = show->clock.position();
    // Seeks and pauses are told to the editor; the overlay and the screen
    // are the page's own.
    const bool moves = key == " " || key == "ArrowLeft" || key == "ArrowRight" || key == "ArrowDown" ||
                       key == "ArrowUp" || key == "Home";
    if (key == " ") {
        setPaused(!show->paused);
    } else if (key == "ArrowLeft") {
        moveTo(now - 5 * kFramesPerSecond);
    } else if (key == "ArrowRight") {
        moveTo(now + 5 * kFramesPerSecond);
    } else if (key == "ArrowDown") {
        moveTo(now - 30 * kFramesPerSecond);
    } else if (key == "ArrowUp") {
        moveTo(now + 30 * kFramesPerSecond);
    } else if (key == "Home") {
        moveTo(0.0);
    } else if (key == "Tab") {
        show->overlay = !show->overlay;
        if (!show->overlay)
            showOverlay("");
    } else if (key == "f" || key == "F") {
        EmscriptenFullscreenStrategy strategy{};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        emscripten_request_fullscreen_strategy("#canvas", EM_TRUE, &strategy);
    } else if (key == "Escape") {
        emscripten_exit_fullscreen();
    } else {
        return EM_FALSE;
    }
    if (moves && show->sync)
        show->sync->moved(player);
    return EM_TRUE;
}

}  // namespace

void startLiveShow(const PageOptions& options)
{
    // ?sync=: a show to follow with, and an editor the browser lets the page
    // reach; otherwise one line and no show.
    if (options.sync) {
        if (!hasSyncSection(showProjectBlob())) {
            setStatus("SYNC: the show has no sync tracks to follow: give ?project= a show with a \"sync\" section");
            return;
        }
        if (const std::string problem = browserUrlProblem(options.sync->text()); !problem.empty()) {
            setStatus("SYNC: the browser takes no editor at " + options.sync->text() + ": " + problem);
            return;
        }
        if (pageIsSecure() && !options.sync->secure && !isLoopbackHost(options.sync->host)) {
            setStatus("SYNC: a page served over https reaches an editor on another machine only over wss://, not " +
                      options.sync->text());
            return;
        }
    }
    show = new LiveShow;
    show->scale = options.scale;
    setStatus("Vantorix: compiling the show's programs...");
    int w = 0, h = 0;
    windowCanvasSize(show->scale, &w, &h);
    std::string error;
    if (!openWebGlCanvas(w, h, false, &error)) {
        setStatus(error);
        return;
    }
    show->width = w;
    show->height = h;
    if (!buildSession(&error)) {
        setStatus(error);
        return;
    }
    if (options.sync) {
        const std::string url = options.sync->text();
        auto open = [url](std::string* error) { return openWebSocketChannel(url, error); };
        show->sync = std::make_unique<PageSync>(url, open, syncLine, show->session->syncTimeline());
    }
    // A show that does not load never reaches this page: its line stays on
    // the status line alone.
    show->editor = std::make_unique<PageEditor>(EditorContext{[] { return show->problem; }},
                                                editorShowName(options.project));
    if (options.edit && !show->editor->open(&error)) {
        setStatus("EDITOR: " + error);
        return;
    }
    vxAudioPrepare();
    setStatus("");
    showStartScreen(true);
    emscripten_set_click_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onClick);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, onContextRestored);
    emscripten_request_animation_frame_loop(onFrame, nullptr);
}
