#include "web/page_benchmark.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "offline/bare_passes.h"
#include "offline/benchmark_report.h"
#include "offline/node_description.h"
#include "offline/node_profiler.h"
#include "offline/offline_frame.h"
#include "show/show_session.h"
#include "web/page.h"
#include "web/webgl_canvas.h"

namespace {

constexpr double kFps = 60.0;
constexpr double kCycleSeconds = 128.0;

// Waits until the GPU has done all the work issued so far. WebGL's finish()
// is only a flush in Chromium; a read of one pixel is answered after the
// commands before it have run.
void waitForGpu()
{
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

// The browser has no timer queries on SwiftShader: each stamp waits for the
// GPU and reads the page's clock, so a node's time is its issuing and its
// drawing together.
class FinishedStamps final : public TimestampSource {
public:
    void reset() override { stamps_.clear(); }
    int mark() override
    {
        waitForGpu();
        stamps_.push_back(static_cast<uint64_t>(emscripten_get_now() * 1e6));
        return static_cast<int>(stamps_.size()) - 1;
    }
    uint64_t read(int slot) override
    {
        return slot >= 0 && slot < static_cast<int>(stamps_.size()) ? stamps_[static_cast<size_t>(slot)] : 0;
    }

private:
    std::vector<uint64_t> stamps_;
};

std::string formatMs(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

// PSNR in dB of two pictures of the same size (RGB; 99 when equal).
double psnr(const RgbaImage& a, const RgbaImage& b)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
        ++count;
    }
    if (count == 0 || a.pixels.size() != b.pixels.size())
        return 0;
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

// Frames k of n, each timed from its first call until the GPU is done.
template <typename Draw>
double timedMs(Draw&& draw)
{
    const double start = emscripten_get_now();
    draw();
    waitForGpu();
    return emscripten_get_now() - start;
}

}  // namespace

// As the native --benchmark: frame k of n at (k + 0.5) / n of the 128 s
// cycle, each timed until the GPU is done.
int runPageBenchmark(const PageOptions& options)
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
    NodeGraph& graph = session->graph();
    const int n = options.benchmarkFrames;
    FixedClock clock;
    // The first frame pays for the driver's compiling; it is not counted.
    renderOfflineFrame(graph, clock, 0.0, kFps, 0);
    waitForGpu();
    std::unique_ptr<BarePasses> bare;
    if (options.profile) {
        bare = std::make_unique<BarePasses>(session->renderSize().width, session->renderSize().height);
        bare->capture(graph);
        bare->draw(0);
        waitForGpu();
    }

    // The show and the bare loop alternate, so that both see the same load.
    std::vector<double> showMs, bareMs;
    const std::vector<double> moments = benchmarkMoments(n, kCycleSeconds);
    for (int k = 0; k < n; ++k) {
        const uint32_t frames = offlineClockFrames(moments[size_t(k)], kFps, 0);
        showMs.push_back(timedMs([&] { renderFrameAtClock(graph, clock, frames, k); }));
        if (bare) {
            bare->capture(graph);
            bareMs.push_back(timedMs([&] { bare->draw(k); }));
        }
    }
    const Spread show = spreadOf(showMs);
    char text[200];
    std::snprintf(text, sizeof text, "%dx%d, %d frames: min %.2f ms, median %.2f ms, max %.2f ms", width, height, n,
                  show.min, show.median, show.max);
    std::string status = text;
    setBodyData("frame-ms", formatMs(show.median));

    if (bare) {
        const Spread b = spreadOf(bareMs);
        std::snprintf(text, sizeof text, "; bare passes: min %.2f ms, median %.2f ms, max %.2f ms", b.min, b.median,
                      b.max);
        status += text;
        setBodyData("bare-ms", formatMs(b.median));

        // The bare loop draws the show's picture: the last moment once more
        // through the graph and bare, with the same frame number.
        RgbaImage showPicture, barePicture;
        const int last = n - 1;
        renderFrameAtClock(graph, clock, offlineClockFrames(moments[size_t(last)], kFps, 0), last);
        readDefaultFramebuffer(width, height, showPicture);
        // Magenta first, so that a bare loop drawing nothing shows.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        bare->capture(graph);
        bare->draw(last);
        readDefaultFramebuffer(width, height, barePicture);
        setBodyData("bare-psnr", formatMs(psnr(showPicture, barePicture)));

        // Profiled frames apart: the waits after each node slow them.
        FinishedStamps stamps;
        NodeProfiler profiler(stamps, [&graph](int32_t i) { return graph.node(i) && isDrawingKind(graph.node(i)->kind); });
        BenchmarkTally tally;
        graph.runObserver = &profiler;
        for (int k = 0; k < n; ++k) {
            profiler.beginFrame();
            renderFrameAtClock(graph, clock, offlineClockFrames(moments[size_t(k)], kFps, 0), k);
            profiler.endFrame();
            tally.add(profiler.collect());
        }
        graph.runObserver = nullptr;
        const double frameMean = spreadOf(tally.gpuFrameMs()).mean;
        const std::vector<NodeRow> rows =
            tally.rows(n, frameMean, [&graph](int32_t i) { return describeNode(graph, i); });
        double sum = 0;
        for (const NodeRow& r : rows)
            sum += r.gpuMs;
        setBodyData("profile", formatNodeTable(rows, n, frameMean, "Time per drawing node",
                                               "page clock, waiting for the GPU before and after each"));
        setBodyData("profile-frame-ms", formatMs(frameMean));
        setBodyData("profile-nodes-ms", formatMs(sum));
    }
    setStatus(status);
    setGlErrors(drainGlErrors());
    return 0;
}
