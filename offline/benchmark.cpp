/*
 * Runs the show offscreen at chosen moments of a repeating cycle and reports the cost of start-up
 * and of the frames. runBenchmark checks the options, has measureShow fill the report, then prints
 * it as a table and optionally writes JSON. measureShow times the context and the session, then
 * renders frame by frame with a fixed clock. The graph has a single observer slot, so SyncCpuTimer
 * takes it and forwards to the profiler.
 */
#include "offline/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "offline/gpu_timestamps.h"
#include "offline/interruption.h"
#include "offline/modes.h"
#include "offline/node_description.h"
#include "offline/node_profiler.h"
#include "offline/offline_frame.h"
#include "offline/report_file.h"
#include "platform/gl_context.h"
#include "platform/interrupt.h"
#include "show/show_session.h"

namespace {

using WallClock = std::chrono::steady_clock;

constexpr double kCycleSeconds = 128.0;
constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;
// Two stamps per drawing node run and two per frame, with room to spare.
constexpr int kTimestampSlots = 512;

double secondsSince(WallClock::time_point t)
{
    return std::chrono::duration<double>(WallClock::now() - t).count();
}

// glGetString returns null on an error, for which a question mark stands in.
std::string glString(GLenum name)
{
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

uint32_t clockFramesAt(double seconds)
{
    return offlineClockFrames(seconds, 1.0, 0);
}

// The sync tracks' evaluation is processor work, which no timer query sees:
// its own steady clock around each SyncNode's run, beside the profiler.
class SyncCpuTimer final : public NodeRunObserver {
public:
    SyncCpuTimer(NodeGraph& graph, NodeRunObserver& next) : graph_(graph), next_(next) {}
    void beforeRun(int32_t index) override
    {
        // The profiler is called before the clock starts, and in afterRun only once it has
        // stopped, so its own work is not counted as sync time.
        next_.beforeRun(index);
        if (isSync(index))
            start_ = WallClock::now();
    }
    void afterRun(int32_t index) override
    {
        if (isSync(index))
            frame_ += WallClock::now() - start_;
        next_.afterRun(index);
    }
    // This frame's total, and a fresh start for the next.
    double takeMs()
    {
        const double ms = std::chrono::duration<double, std::milli>(frame_).count();
        frame_ = {};
        return ms;
    }

private:
    bool isSync(int32_t index) const
    {
        const Node* n = graph_.node(index);
        return n && n->kind == static_cast<int32_t>(NodeKind::Sync);
    }
    NodeGraph& graph_;
    NodeRunObserver& next_;
    WallClock::time_point start_;
    WallClock::duration frame_{};
};

}  // namespace

bool measureShow(int width, int height, int frames, BenchmarkReport* report, std::string* error,
                 const RenderScale& scale)
{
    BenchmarkReport& r = *report;
    // Clears whatever the caller's report held. It is then filled as the run proceeds, so after an
    // interruption frameMs still tells how many frames were finished.
    r = BenchmarkReport{};
    r.width = width;
    r.height = height;
    r.cycleSeconds = kCycleSeconds;
    r.momentsSeconds = benchmarkMoments(frames, kCycleSeconds);

    const WallClock::time_point begin = WallClock::now();
    // Declared before the session, so it is destroyed after it and the session can still release
    // its GL objects.
    std::unique_ptr<OffscreenGl> context = openOffscreenGl(width, height, error);
    if (!context) {
        *error = "GL: " + *error;
        return false;
    }
    r.contextSeconds = secondsSince(begin);
    r.glVersion = glString(GL_VERSION);
    r.glRenderer = glString(GL_RENDERER);

    // As in the live show, the session draws the first frame (the show at
    // 0 s) behind the progress bar.
    const WallClock::time_point sessionStart = WallClock::now();
    WallClock::time_point lastStep = sessionStart;
    bool stepped = false;
    auto step = [&](int) {
        const WallClock::time_point now = WallClock::now();
        // The first step has no predecessor and only starts the measurement. Steps at 0.2, 0.5 and
        // 1.4 s give a longest standstill of 0.9 s.
        if (stepped)
            r.barStillSeconds = std::max(r.barStillSeconds, std::chrono::duration<double>(now - lastStep).count());
        stepped = true;
        lastStep = now;
    };
    std::unique_ptr<ShowSession> session =
        ShowSession::start(width, height, step, error, scale, false, FirstFrame{clockFramesAt(0.0), {}});
    if (!session)
        return false;
    // Waits for the GL work already queued, so the times read below include its completion and the
    // first measured frame does not inherit it.
    glFinish();
    r.renderWidth = session->renderSize().width;
    r.renderHeight = session->renderSize().height;
    r.scale = session->renderSize().factor();
    // The session loads the project (tens of milliseconds, mostly the font)
    // before the programs; both count here. The warm-up draws and the first
    // frame follow.
    r.warmUpSeconds = session->warmUpSeconds();
    r.firstDrawSeconds = session->firstFrameSeconds();
    // What remains of the session's start: 3.0 s in all, with 0.5 s of warm-up and 0.2 s for the
    // first frame, leaves 2.3 s.
    r.compileSeconds = secondsSince(sessionStart) - r.warmUpSeconds - r.firstDrawSeconds;
    r.firstFrameSeconds = secondsSince(begin);
    r.afterProgressSeconds = secondsSince(lastStep);

    NodeGraph& graph = session->graph();
    FixedClock clock;
    GpuTimestamps stamps(kTimestampSlots);
    NodeProfiler profiler(stamps, [&graph](int32_t i) { return graph.node(i) && isDrawingKind(graph.node(i)->kind); });
    BenchmarkTally tally;
    SyncCpuTimer syncTimer(graph, profiler);
    graph.runObserver = &syncTimer;
    if (session->syncTimeline())
        r.syncTracks = static_cast<int>(session->syncTimeline()->tracks.size());
    for (int k = 0; k < frames; ++k) {
        // Stopped by SIGINT or SIGTERM: the caller says where.
        if (interruptSignal())
            return false;
        const WallClock::time_point t = WallClock::now();
        profiler.beginFrame();
        renderFrameAtClock(graph, clock, clockFramesAt(r.momentsSeconds[static_cast<size_t>(k)]), k + 1);
        profiler.endFrame();
        // GL calls may return before the work is done. Waiting here makes the frame time cover the
        // drawing itself and lets the profiler collect stamps of finished work.
        glFinish();
        r.frameMs.push_back(1000.0 * secondsSince(t));
        // Taken once a frame, also when no sync node ran, so this list stays as long as frameMs
        // and the total starts again from zero.
        r.syncCpuMs.push_back(syncTimer.takeMs());
        tally.add(profiler.collect());
    }
    // The observer is a local destroyed before the session, so the graph must not keep its
    // address.
    graph.runObserver = nullptr;

    const Spread gpu = spreadOf(tally.gpuFrameMs());
    // A driver without timestamps reports 0 for every stamp.
    if (gpu.max > 0) {
        r.gpuFrameMs = tally.gpuFrameMs();
        r.nodes = tally.rows(frames, gpu.mean, [&graph](int32_t i) { return describeNode(graph, i); });
        r.gpuComplete = tally.complete();
    }
    return true;
}

int runBenchmark(const Options& options)
{
    const int width = options.displayMode ? options.displayMode->width : kDefaultWidth;
    const int height = options.displayMode ? options.displayMode->height : kDefaultHeight;
    const long frames = options.frames.value_or(kDefaultBenchmarkFrames);
    // Checked while the count is still a long, since it is narrowed to int for measureShow.
    if (frames > 100000) {
        std::fprintf(stderr, "BENCHMARK: --frames %ld is too many (at most 100000)\n", frames);
        return 2;
    }

    // Tested before the measurement, so an unwritable path ends the run at once instead of after
    // all the frames.
    if (!options.jsonFile.empty() && !reportFileWritable(options.jsonFile, "BENCHMARK"))
        return 1;

    BenchmarkReport report;
    std::string error;
    if (!measureShow(width, height, static_cast<int>(frames), &report, &error, options.scale)) {
        // An interrupted run also returns false but sets no error text, so the signal is looked at
        // first. Stopped before the frame with k = 40, the report holds 40 finished frames.
        if (interruptSignal())
            return reportInterruption("BENCHMARK", static_cast<int64_t>(report.frameMs.size()), frames);
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The table goes out before the JSON is written, so a failed write still leaves the results on
    // stdout.
    std::fputs(formatBenchmarkTable(report).c_str(), stdout);
    std::fflush(stdout);
    if (!options.jsonFile.empty() && !writeReportFile(options.jsonFile, formatBenchmarkJson(report), "BENCHMARK"))
        return 1;
    return 0;
}
