// The browser host: reads the page's parameters, then either draws the one
// frame of the test hook (?t=SECONDS&size=WxH), times frames (?bench=N, see
// web/page_benchmark.h), or shows the start screen and, after a click, plays
// the show with its music.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "app/show_session.h"
#include "graph/clock.h"
#include "offline/offline_frame.h"
#include "web/live_show.h"
#include "web/page_benchmark.h"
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

}  // namespace

int main()
{
    const PageOptions options = readPageOptions();
    if (!options.error.empty()) {
        setStatus("Vantorix: " + options.error);
        return 2;
    }
    if (options.benchmarkFrames > 0)
        return runPageBenchmark(options);
    if (options.frameAt)
        return runFrameHook(options);
    startLiveShow(options);
    return 0;
}
