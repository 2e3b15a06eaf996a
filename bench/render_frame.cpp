// Time per frame of the show at 1920 x 1080 on the offscreen context: once
// through the graph (evaluation, parameter binding, state save and restore)
// and once as a bare loop of the same GL passes with the same values, no
// graph (offline/bare_passes.h). The third benchmark alternates the two and
// reports their ratio. All three draw the moment 44 s (scene, bloom, grade,
// the text's glow).
//
// Before Google Benchmark's own flags: --size=WxH draws at another mode with
// render targets of its letterbox, and --moments=N moves each graph frame to
// the next of N moments spread over the 128 s cycle (the bare loop taking
// that frame's values in the ratio benchmark), as `vantorix --benchmark
// --mode WxH --scale screen --frames N` and the browser's ?bench=N page do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "offline/bare_passes.h"
#include "offline/benchmark_report.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "show/show_session.h"

namespace {

int width = 1920, height = 1080;
bool screenScale = false;
constexpr double kMoment = 44.0;
std::vector<double> moments = {kMoment};
constexpr double kFps = 60.0;

struct Show {
    std::unique_ptr<OffscreenGl> context;
    std::unique_ptr<ShowSession> session;
    std::unique_ptr<BarePasses> bare;
    FixedClock clock;
    int64_t frame = 0;
    size_t moment = 0;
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

// Graph frames stay at the same moment (or go round the --moments) and the
// bare loop draws with the values of the last one, so that both draw the
// same picture; the frame counter still advances (grain and dither).
double graphFrameSeconds(Show& s)
{
    NodeGraph& graph = s.session->graph();
    s.clock.set(offlineClockFrames(moments[s.moment++ % moments.size()], kFps, 0));
    const auto t0 = std::chrono::steady_clock::now();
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
    std::vector<double> graph, bare;
    for (auto _ : state) {
        const double g = graphFrameSeconds(s);
        s.bare->capture(s.session->graph());
        const double b = bareFrameSeconds(s);
        graph.push_back(1000.0 * g);
        bare.push_back(1000.0 * b);
        state.SetIterationTime(g + b);
    }
    const Spread g = spreadOf(graph), b = spreadOf(bare);
    state.counters["graph_ms"] = g.mean;
    state.counters["bare_ms"] = b.mean;
    state.counters["ratio"] = g.mean / b.mean;
    state.counters["graph_median_ms"] = g.median;
    state.counters["bare_median_ms"] = b.median;
}

}  // namespace

BENCHMARK(BM_ShowFrameThroughGraph)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ShowFrameBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_GraphOverBareRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);

int main(int argc, char** argv)
{
    // Our own flags come first; Google Benchmark reads the rest.
    while (argc > 1) {
        const char* a = argv[1];
        if (std::strncmp(a, "--size=", 7) == 0) {
            if (std::sscanf(a + 7, "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
                std::fprintf(stderr, "bench_render_frame: --size wants WxH, got '%s'\n", a + 7);
                return 2;
            }
            screenScale = true;
        } else if (std::strncmp(a, "--moments=", 10) == 0) {
            const int n = std::atoi(a + 10);
            if (n < 1 || n > 1000) {
                std::fprintf(stderr, "bench_render_frame: --moments wants 1 to 1000, got '%s'\n", a + 10);
                return 2;
            }
            moments = benchmarkMoments(n, 128.0);
        } else {
            break;
        }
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
