// Time per frame of the show at 1920 x 1080 on the offscreen context: once
// through the graph (evaluation, parameter binding, state save and restore)
// and once as a bare loop of the same GL passes with the same values, no
// graph (offline/bare_passes.h). The third benchmark alternates the two and
// reports their ratio. All three draw the moment 44 s (scene, bloom, grade,
// the text's glow).
//
// --size=WxH (before Google Benchmark's own flags) draws at another mode with
// render targets of its letterbox, as `vantorix --benchmark --mode WxH
// --scale screen` and the browser's ?bench page do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "offline/bare_passes.h"
#include "offline/offline_frame.h"
#include "app/show_session.h"
#include "platform/gl_context.h"

namespace {

int width = 1920, height = 1080;
bool screenScale = false;
constexpr double kMoment = 44.0;
constexpr double kFps = 60.0;

struct Show {
    std::unique_ptr<OffscreenGl> context;
    std::unique_ptr<ShowSession> session;
    std::unique_ptr<BarePasses> bare;
    FixedClock clock;
    int64_t frame = 0;
};

Show* show()
{
    static Show* s = [] {
        auto* s = new Show;
        std::string error;
        s->context = openOffscreenGl(width, height, &error);
        if (!s->context) {
            std::fprintf(stderr, "GL: %s\n", error.c_str());
            std::exit(1);
        }
        s->session = ShowSession::start(width, height, {}, &error, RenderScale{screenScale, 1.0});
        if (!s->session) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        primeOfflineClock(s->session->graph(), s->clock, kMoment, kFps);
        renderOfflineFrame(s->session->graph(), s->clock, kMoment, kFps, s->frame++);
        const RenderSize size = s->session->renderSize();
        s->bare = std::make_unique<BarePasses>(size.width, size.height);
        s->bare->capture(s->session->graph());
        glFinish();
        return s;
    }();
    return s;
}

// Graph frames stay at the same moment so that both loops draw the same
// picture; the frame counter still advances (grain and dither).
double graphFrameSeconds(Show& s)
{
    const auto t0 = std::chrono::steady_clock::now();
    NodeGraph& graph = s.session->graph();
    s.clock.set(offlineClockFrames(kMoment, kFps, 0));
    graph.frameCounter = static_cast<int32_t>(s.frame++);
    graph.evaluateFrame();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double bareFrameSeconds(Show& s)
{
    const auto t0 = std::chrono::steady_clock::now();
    s.bare->draw(static_cast<int>(s.frame++));
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ShowFrameThroughGraph(benchmark::State& state)
{
    Show& s = *show();
    for (auto _ : state)
        state.SetIterationTime(graphFrameSeconds(s));
}

void BM_ShowFrameBareLoop(benchmark::State& state)
{
    Show& s = *show();
    for (auto _ : state)
        state.SetIterationTime(bareFrameSeconds(s));
}

// Alternates the two so that both see the same load on a shared machine.
void BM_GraphOverBareRatio(benchmark::State& state)
{
    Show& s = *show();
    double graph = 0, bare = 0;
    for (auto _ : state) {
        const double g = graphFrameSeconds(s);
        const double b = bareFrameSeconds(s);
        graph += g;
        bare += b;
        state.SetIterationTime(g + b);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["graph_ms"] = 1000.0 * graph / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = graph / bare;
}

}  // namespace

BENCHMARK(BM_ShowFrameThroughGraph)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ShowFrameBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_GraphOverBareRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--size=", 7) == 0) {
        if (std::sscanf(argv[1] + 7, "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
            std::fprintf(stderr, "bench_render_frame: --size wants WxH, got '%s'\n", argv[1] + 7);
            return 2;
        }
        screenScale = true;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
