#include "web/live_show.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/show_session.h"
#include "render/screen.h"
#include "web/clock_smoother.h"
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
};

LiveShow* show = nullptr;

// The show's position in seconds, for people and tools looking at the page.
EM_JS(void, publishShowTime, (double seconds, double heard, double rendered, bool paused, int musicState), {
    document.body.dataset.showTime = seconds.toFixed(3);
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

// As the native overlay: the picture's time as m:ss.cc and its place in
// the 128 s cycle, "paused", frames per second and frame time.
std::string overlayText(double seconds, bool paused, double frameMs)
{
    const auto clockText = [](double s) {
        const long hundredths = std::lround(std::floor(std::max(0.0, s) * 100.0));
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
        return std::string(text);
    };
    char rate[64];
    std::snprintf(rate, sizeof rate, "  %.1f fps  %.1f ms", frameMs > 0.0 ? 1000.0 / frameMs : 0.0, frameMs);
    return clockText(seconds) + "  cycle " + clockText(std::fmod(std::max(0.0, seconds), 128.0)) + " / 2:08" +
           (paused ? "  paused" : "") + rate;
}

// Follows the window: the canvas gets its size times the pixel ratio and
// the scale, and the show letterboxes into it.
void fitCanvas()
{
    int w = 0, h = 0;
    windowCanvasSize(show->scale, &w, &h);
    if (w == show->width && h == show->height)
        return;
    show->width = w;
    show->height = h;
    resizeWebGlCanvas(w, h);
    setScreenSize(w, h);
}

// Plays (or, paused, holds) from a position of the music stream.
void moveTo(double frames)
{
    frames = std::max(0.0, frames);
    show->clock.reset(frames, vxNowSeconds());
    if (!show->paused)
        vxAudioPlay(frames);
}

EM_BOOL onFrame(double, void*)
{
    if (!show->started)
        return EM_TRUE;
    fitCanvas();
    const double heard = vxAudioHeardFrame();
    const double rendered = vxAudioRenderedFrame();
    show->clock.update(heard, rendered, !show->paused, vxNowSeconds());
    NodeGraph& graph = show->session->graph();
    graph.clock = &show->clock;
    graph.evaluateFrame();
    ++graph.frameCounter;
    const double seconds = show->clock.position() / kFramesPerSecond;
    publishShowTime(seconds, heard / kFramesPerSecond, rendered / kFramesPerSecond, show->paused, vxAudioState());
    const double now = vxNowSeconds();
    if (show->lastFrameSeconds >= 0.0) {
        const double ms = (now - show->lastFrameSeconds) * 1000.0;
        show->frameMs = show->frameMs > 0.0 ? show->frameMs + (ms - show->frameMs) * 0.1 : ms;
    }
    show->lastFrameSeconds = now;
    if (show->overlay)
        showOverlay(overlayText(seconds, show->paused, show->frameMs).c_str());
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
        if (key == " " || key == "Enter") {
            begin();
            return EM_TRUE;
        }
        return EM_FALSE;
    }
    // Held keys repeat for seeking; pause, restart and the overlay act once
    // per press (the repeats are still taken, so the page does not scroll).
    if (e->repeat && (key == " " || key == "Home" || key == "Tab"))
        return EM_TRUE;
    const double now = show->clock.position();
    if (key == " ") {
        if (show->paused) {
            show->paused = false;
            moveTo(now);
        } else {
            show->paused = true;
            vxAudioPause();
            show->clock.reset(now, vxNowSeconds());
        }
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
    return EM_TRUE;
}

}  // namespace

void startLiveShow(const PageOptions& options)
{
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
    // The render targets take the canvas's letterbox, so ?scale (the canvas's
    // pixels against the window's) is the render scale, fitting the window.
    show->session = ShowSession::start(w, h, nullptr, &error, RenderScale{true, 1.0});
    if (!show->session) {
        setStatus(error);
        return;
    }
    vxAudioPrepare();
    setStatus("");
    showStartScreen(true);
    emscripten_set_click_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onClick);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_request_animation_frame_loop(onFrame, nullptr);
}
