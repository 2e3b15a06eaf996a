// The browser host: reads the page's parameters, then either draws the one
// frame of the test hook (?t=SECONDS&size=WxH), times frames (?bench=N), or
// shows the start screen and, after a click, plays the show with its music.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/show_session.h"
#include "graph/clock.h"
#include "offline/benchmark_report.h"
#include "offline/offline_frame.h"
#include "web/live_show.h"
#include "web/page.h"
#include "web/webgl_canvas.h"

namespace {

// The fixed clock's frame rate of the hook, as --capture's default: frame 0
// of a capture from t is the moment t, drawn with frameIndex 0.
constexpr double kHookFps = 60.0;

int runFrameHook(const PageOptions& options)
{
    const int width = options.width > 0 ? options.width : 480;
    const int height = options.height > 0 ? options.height : 202;
    std::string error;
    if (!openWebGlCanvas(width, height, true, &error)) {
        setStatus(error);
        return 1;
    }
    std::unique_ptr<ShowSession> session = ShowSession::start(width, height, nullptr, &error);
    if (!session) {
        setStatus(error);
        setGlErrors(drainGlErrors());
        return 1;
    }
    FixedClock clock;
    primeOfflineClock(session->graph(), clock, *options.frameAt, kHookFps);
    renderOfflineFrame(session->graph(), clock, *options.frameAt, kHookFps, 0);
    RgbaImage image;
    readDefaultFramebuffer(width, height, image);
    setGlErrors(drainGlErrors());
    publishFrame(image.pixels.data(), width, height);
    setStatus("frame at " + std::to_string(*options.frameAt) + " s");
    return 0;
}

// As the native --benchmark: frame k of n at (k + 0.5) / n of the 128 s
// cycle, each timed until the GPU is done (a one-pixel read waits for it).
int runBenchmark(const PageOptions& options)
{
    const int width = options.width > 0 ? options.width : 960;
    const int height = options.height > 0 ? options.height : 405;
    std::string error;
    if (!openWebGlCanvas(width, height, false, &error)) {
        setStatus(error);
        return 1;
    }
    // As the live page draws: the render targets at the canvas's letterbox
    // (native: --benchmark --mode WxH --scale screen).
    std::unique_ptr<ShowSession> session = ShowSession::start(width, height, nullptr, &error, RenderScale{true, 1.0});
    if (!session) {
        setStatus(error);
        return 1;
    }
    const int n = options.benchmarkFrames;
    FixedClock clock;
    RgbaImage pixel;
    // The first frame pays for the driver's compiling; it is not counted.
    renderOfflineFrame(session->graph(), clock, 0.0, kHookFps, 0);
    readDefaultFramebuffer(1, 1, pixel);
    std::vector<double> ms;
    const std::vector<double> moments = benchmarkMoments(n, 128.0);
    for (int k = 0; k < n; ++k) {
        const double seconds = moments[size_t(k)];
        const double start = emscripten_get_now();
        renderFrameAtClock(session->graph(), clock, offlineClockFrames(seconds, kHookFps, 0), k);
        readDefaultFramebuffer(1, 1, pixel);
        ms.push_back(emscripten_get_now() - start);
    }
    const Spread spread = spreadOf(ms);
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d, %d frames: min %.2f ms, median %.2f ms, max %.2f ms", width, height, n,
                  spread.min, spread.median, spread.max);
    setStatus(text);
    std::snprintf(text, sizeof text, "%.2f", spread.median);
    setBodyData("frame-ms", text);
    setGlErrors(drainGlErrors());
    return 0;
}

}  // namespace

int main()
{
    const PageOptions options = readPageOptions();
    if (!options.error.empty()) {
        setStatus("Vantorix: " + options.error);
        return 2;
    }
    if (options.benchmarkFrames > 0)
        return runBenchmark(options);
    if (options.frameAt)
        return runFrameHook(options);
    startLiveShow(options);
    return 0;
}
