// The editor's own cost per frame, against the show's: the show at 1280 x 720
// (render targets of its letterbox) on the offscreen context at the moment
// 44 s, each iteration one frame without the editor and one with it open
// over the frame (its Problems, Node and Graph panels, the Graph panel's
// timer queries, the screen's clear selected), both finished (glFinish).
// Reports both means and the editor's share of the show's frame. CPU and GPU
// are one on llvmpipe; a real GPU's split needs its own timer queries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/live_context.h"
#include "editor/editor_shell.h"
#include "graph/clock.h"
#include "offline/benchmark_report.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "project/show_project.h"
#include "show/show_session.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kMoment = 44.0, kFps = 60.0;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_EditorOverShowFrame(benchmark::State& state)
{
    std::string error;
    auto offscreen = openOffscreenGl(kWidth, kHeight, &error);
    if (!offscreen) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto session = ShowSession::start(kWidth, kHeight, {}, &error, RenderScale{true, 1.0});
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    NodeGraph& graph = session->graph();
    FixedClock clock;
    primeOfflineClock(graph, clock, kMoment, kFps);
    LiveContext context;
    context.session = session.get();
    context.screen = Screen{kWidth, kHeight, computeLetterboxHeight(kWidth)};
    context.selectedNode = 0;
    context.show.blob = showProjectBlob();
    // The settings file goes nowhere of the user's.
    setenv("XDG_CONFIG_HOME", "/tmp/vx-bench-editor-config", 1);
    EditorShell shell(offscreen->window(), context);
    if (!shell.open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int32_t frame = 0;
    auto showFrame = [&](bool editor) {
        const auto t0 = std::chrono::steady_clock::now();
        clock.set(offlineClockFrames(kMoment, kFps, 0));
        graph.frameCounter = frame++;
        if (editor)
            shell.beforeFrame();
        graph.evaluateFrame();
        if (editor)
            shell.afterFrame();
        glFinish();
        return seconds(t0);
    };
    // The panels settle (a new window sizes itself over a few frames).
    for (int i = 0; i < 10; ++i)
        showFrame(true);
    std::vector<double> alone, edited;
    for (auto _ : state) {
        const double a = showFrame(false), e = showFrame(true);
        alone.push_back(1000.0 * a);
        edited.push_back(1000.0 * e);
        state.SetIterationTime(a + e);
    }
    const Spread a = spreadOf(alone), e = spreadOf(edited);
    state.counters["show_ms"] = a.mean;
    state.counters["with_editor_ms"] = e.mean;
    state.counters["editor_share"] = (e.mean - a.mean) / a.mean;
    state.counters["show_median_ms"] = a.median;
    state.counters["with_editor_median_ms"] = e.median;
}

}  // namespace

BENCHMARK(BM_EditorOverShowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);
BENCHMARK_MAIN();
