// The benchmark's bookkeeping without a GPU: the profiler's stamps around
// each timed node's run (through the graph's run observer, with a fake clock
// of stamps), the tally into per-node means and shares, and the table and
// JSON made from them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "offline/benchmark_report.h"
#include "offline/node_profiler.h"
#include "graph/node_graph.h"

namespace {

// Stamps from a clock the test moves; every node run advances it by the
// node's cost, so each node's time is known in advance.
class FakeStamps final : public TimestampSource {
public:
    void reset() override { stamps.clear(); }
    // Returns the slot to pass to read() later, or -1 once capacity is reached. A refused mark
    // stores nothing, so the slots handed out before stay valid.
    int mark() override
    {
        if (static_cast<int>(stamps.size()) >= capacity)
            return -1;
        stamps.push_back(now);
        return static_cast<int>(stamps.size()) - 1;
    }
    // Uses at(), so reading a slot that was never handed out, -1 included, throws instead of
    // returning a made-up time.
    uint64_t read(int slot) override { return stamps.at(static_cast<size_t>(slot)); }
    // Only the test and the nodes' runs move this, so differences between stamps are exact. The
    // start value cancels out.
    uint64_t now = 1000;
    int capacity = 1000;
    std::vector<uint64_t> stamps;
};

// Stands in for a node with GPU work: its run does nothing but move the shared clock on by a fixed
// cost. It keeps a reference to the clock, which must outlive it.
class CostNode : public Node {
public:
    CostNode(FakeStamps& clock, uint64_t cost) : clock_(clock), cost_(cost) {}
    void run() override
    {
        clock_.now += cost_;
    }

private:
    FakeStamps& clock_;
    uint64_t cost_;
};

// Builds a graph whose last node is the root and pulls all the others. The stamps are declared
// before the graph, so they are destroyed after the nodes that refer to them.
struct Fixture {
    FakeStamps stamps;
    NodeGraph graph;
    // Node i costs costs[i] ns; node 3 pulls 0..2; odd nodes are "drawing".
    explicit Fixture(std::vector<uint64_t> costs)
    {
        for (uint64_t c : costs)
            graph.append(new CostNode(stamps, c));
        Node* root = graph.node(static_cast<int32_t>(costs.size()) - 1);
        // The root takes one input from each earlier node, so with four costs it has three inputs,
        // linked to nodes 0, 1 and 2. An empty cost list would leave no root to set up.
        root->inputCount = static_cast<int32_t>(costs.size()) - 1;
        for (int i = 0; i < root->inputCount; ++i)
            root->inputs[i] = {i, 0, static_cast<int32_t>(ParamType::Float)};
        graph.rootIndex = static_cast<int32_t>(costs.size()) - 1;
    }
};

TEST(NodeProfiler, TimesEachTimedNodeRunAndTheWholeFrame)
{
    Fixture f({100, 2000, 30, 400});
    // The predicate picks the nodes to time, here 1 and 3. The others still move the clock, so
    // their cost shows in the frame time only.
    NodeProfiler profiler(f.stamps, [](int32_t i) { return i % 2 == 1; });
    f.graph.runObserver = &profiler;
    profiler.beginFrame();
    f.stamps.now += 5;  // work before the first node belongs to the frame only
    f.graph.evaluateFrame();
    profiler.endFrame();
    // Collecting comes after endFrame, since the frame's length needs its closing stamp.
    const FrameProfile p = profiler.collect();
    EXPECT_TRUE(p.complete);
    // Each node runs once, so the frame takes 5 + 2530 = 2535 ns, more than the 2400 ns of the two
    // timed nodes together.
    EXPECT_EQ(5u + 100 + 2000 + 30 + 400, p.frameNanoseconds);
    ASSERT_EQ(2u, p.nodes.size());
    EXPECT_EQ(1, p.nodes[0].node);
    EXPECT_EQ(2000u, p.nodes[0].nanoseconds);
    EXPECT_EQ(3, p.nodes[1].node);
    // The root's 400 ns leave out the sources it pulls: the stamps enclose its own run, not its
    // evaluation.
    EXPECT_EQ(400u, p.nodes[1].nanoseconds);

    // Without the observer the graph evaluates as before and nothing is stamped.
    f.graph.runObserver = nullptr;
    f.stamps.reset();
    f.graph.evaluateFrame();
    EXPECT_TRUE(f.stamps.stamps.empty());
}

TEST(NodeProfiler, RunningOutOfStampsMarksTheFrameIncomplete)
{
    Fixture f({10, 20, 30, 40});
    // Slot 0 goes to the start of the frame, and slots 1 and 2 to node 0. Every later mark gets
    // -1, the one that ends the frame included.
    f.stamps.capacity = 3;  // the frame's first stamp and one node's two
    NodeProfiler profiler(f.stamps, [](int32_t) { return true; });
    f.graph.runObserver = &profiler;
    profiler.beginFrame();
    f.graph.evaluateFrame();
    profiler.endFrame();
    const FrameProfile p = profiler.collect();
    EXPECT_FALSE(p.complete);
    // The node with both stamps is kept with its 10 ns; those without are left out rather than
    // reported with a wrong time.
    ASSERT_EQ(1u, p.nodes.size());
    EXPECT_EQ(10u, p.nodes[0].nanoseconds);
}

TEST(BenchmarkReport, SpreadOfValues)
{
    struct Case {
        std::vector<double> values;
        Spread want;
    };
    // Expected values are min, median, max, mean. No values give zeros. An even count takes the
    // mean of the middle two: 1, 4, 5, 10 has the median (4 + 5) / 2 = 4.5. The input need not be
    // sorted.
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{4}, {4, 4, 4, 4}},
        {{3, 1, 2}, {1, 2, 3, 2}},
        {{10, 1, 4, 5}, {1, 4.5, 10, 5}},
    };
    for (const Case& c : cases) {
        const Spread s = spreadOf(c.values);
        EXPECT_DOUBLE_EQ(c.want.min, s.min);
        EXPECT_DOUBLE_EQ(c.want.median, s.median);
        EXPECT_DOUBLE_EQ(c.want.max, s.max);
        EXPECT_DOUBLE_EQ(c.want.mean, s.mean);
    }
}

TEST(BenchmarkReport, MomentsAreSpreadOverTheCycle)
{
    EXPECT_EQ((std::vector<double>{64}), benchmarkMoments(1, 128));
    // Each moment is the middle of an equal slice: four slices of 128 s are 32 s wide, so the
    // first middle is 16 and the rest follow 32 apart. Neither end of the cycle is sampled.
    EXPECT_EQ((std::vector<double>{16, 48, 80, 112}), benchmarkMoments(4, 128));
}

TEST(BenchmarkReport, TallyGivesMeansAndSharesInFirstRunOrder)
{
    BenchmarkTally tally;
    tally.add({4'000'000, {{7, 3'000'000}, {2, 1'000'000}}, true});
    tally.add({2'000'000, {{7, 1'000'000}}, true});  // node 2 did not run
    // Arguments are the frame count, the mean frame time in ms that shares are taken of, and a
    // lookup that describes a node by its index.
    auto rows = tally.rows(2, 3.0, [](int32_t i) { return NodeDescription{"Kind" + std::to_string(i), i, ""}; });
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(7, rows[0].node);
    // Node 7 took 3 ms and 1 ms, so 4 / 2 frames = 2 ms, and its share is 2 of 3 ms.
    EXPECT_DOUBLE_EQ(2.0, rows[0].gpuMs);
    EXPECT_DOUBLE_EQ(2.0 / 3.0, rows[0].share);
    EXPECT_EQ(2, rows[0].runs);
    EXPECT_EQ("Kind7", rows[0].what.kind);
    EXPECT_EQ(2, rows[1].node);
    // The mean is over all frames, not over the node's own runs: 1 ms in one of two frames counts
    // as 0.5 ms. That way the rows add up to a frame.
    EXPECT_DOUBLE_EQ(0.5, rows[1].gpuMs);
    EXPECT_EQ(1, rows[1].runs);
    EXPECT_EQ((std::vector<double>{4.0, 2.0}), tally.gpuFrameMs());
    EXPECT_TRUE(tally.complete());
    tally.add({1, {}, false});
    // One incomplete frame marks the whole tally incomplete, whatever came before it.
    EXPECT_FALSE(tally.complete());
}

// The figures shared by the table and JSON tests. Both compare against literal text, so a value
// changed here must be changed there too.
BenchmarkReport sampleReport()
{
    BenchmarkReport r;
    r.width = 64;
    r.height = 36;
    r.renderWidth = 960;
    r.renderHeight = 405;
    r.scale = 0.5;
    r.momentsSeconds = {32, 96};
    // The quotes are there so that the JSON test sees them escaped.
    r.glVersion = "4.5 \"test\"";
    r.glRenderer = "fake";
    r.firstFrameSeconds = 2.0;
    // The context, compile, warm-up and first draw times add up to the 2.0 s above, so their
    // percentages in the table, 5, 25, 15 and 55, make 100.
    r.contextSeconds = 0.1;
    r.compileSeconds = 0.5;
    r.warmUpSeconds = 0.3;
    r.firstDrawSeconds = 1.1;
    r.afterProgressSeconds = 1.15;
    r.barStillSeconds = 0.42;
    r.frameMs = {10, 12};
    r.gpuFrameMs = {9, 11};
    // Each row is node index, description, mean ms, share and runs. Program -1 means none: the
    // table leaves it blank and the JSON writes null. The shares are of the mean GPU frame, 10 ms.
    r.nodes = {{28, {"PassNode", 33, "scene"}, 6.0, 0.6, 2}, {0, {"ClearNode", -1, ""}, 3.5, 0.35, 2}};
    return r;
}

TEST(BenchmarkReport, TableListsTheFiguresAndEveryNode)
{
    const std::string t = formatBenchmarkTable(sampleReport());
    for (const char* want : {"64x36, 2 frames from 32.0 s to 96.0 s of the 128 s cycle",
                             "time to first frame       2.000 s",
                             "OpenGL context          0.100 s    5.0 %",
                             "compiling programs      0.500 s   25.0 %",
                             "render size 960x405 (scale 0.5)",
                             "warming up programs     0.300 s   15.0 %",
                             "first frame drawn       1.100 s   55.0 %",
                             "after the progress bar    1.150 s",
                             "bar standing still        0.420 s",
                             "min 10.00 ms   median 11.00 ms   max 12.00 ms   (wall clock)",
                             "min 9.00 ms   median 10.00 ms   max 11.00 ms   (timer queries)",
                             "   28  PassNode        33 scene                  6.000   60.0 %",
                             "    0  ClearNode                                 3.500   35.0 %",
                             "all drawing nodes                         9.500   95.0 %",
                             "whole frame (mean)                       10.000  100.0 %"})
        EXPECT_NE(std::string::npos, t.find(want)) << want << "\n" << t;

    // The sample has no sync tracks, so the line must be absent, not printed with zeros.
    EXPECT_EQ(std::string::npos, t.find("sync tracks")) << t;
    BenchmarkReport synced = sampleReport();
    synced.syncTracks = 64;
    // The median is 0.003 ms, and 0.003 / 11 is 0.0273 %. The 11 ms is the wall clock frame; the
    // 10 ms GPU frame would give 0.03 %.
    synced.syncCpuMs = {0.002, 0.004};
    const std::string s = formatBenchmarkTable(synced);
    EXPECT_NE(std::string::npos,
              s.find("sync tracks           64 tracks: 0.0030 ms of processor time a frame (median), 0.0273 % of "
                     "the frame"))
        << s;

    BenchmarkReport noTimer = sampleReport();
    // Empty GPU times stand for a context without timer queries: the table says so and drops the
    // node part.
    noTimer.gpuFrameMs.clear();
    noTimer.nodes.clear();
    const std::string u = formatBenchmarkTable(noTimer);
    EXPECT_NE(std::string::npos, u.find("GPU times             not available")) << u;
    EXPECT_EQ(std::string::npos, u.find("drawing node")) << u;
}

// The browser's profile prints the node part alone, under its own heading.
TEST(BenchmarkReport, NodeTableStandsAlone)
{
    const std::vector<NodeRow> rows = sampleReport().nodes;
    // The total's share is worked out from the frame time passed in, 9.5 / 20 = 47.5 %, while each
    // row prints the share stored in it, still 60 % for 6 ms.
    const std::string t = formatNodeTable(rows, 1, 20.0, "Time per drawing node", "page clock");
    for (const char* want : {"Time per drawing node, mean of 1 frame (page clock)\n",
                             "   28  PassNode        33 scene                  6.000   60.0 %",
                             "all drawing nodes                         9.500   47.5 %",
                             "whole frame (mean)                       20.000  100.0 %"})
        EXPECT_NE(std::string::npos, t.find(want)) << want << "\n" << t;
    // Without a frame time, no share of it.
    const std::string u = formatNodeTable({}, 3, 0.0, "Nodes", "none");
    EXPECT_NE(std::string::npos, u.find("Nodes, mean of 3 frames (none)")) << u;
    // No rows and a frame time of 0 print as 0.0 %, not as the result of a division by zero.
    EXPECT_NE(std::string::npos, u.find("all drawing nodes                         0.000    0.0 %")) << u;
}

TEST(BenchmarkReport, JsonHoldsTheSameFigures)
{
    // Compared as a whole, so key order, spacing and the final newline count. Fields the sample
    // leaves unset show their defaults, such as a null sync_cpu_ms for an empty list.
    const std::string want = R"({
  "width": 64,
  "height": 36,
  "scale": 0.5,
  "render_width": 960,
  "render_height": 405,
  "frames": 2,
  "cycle_s": 128,
  "moments_s": [32, 96],
  "gl_version": "4.5 \"test\"",
  "gl_renderer": "fake",
  "first_frame_s": 2,
  "context_s": 0.1,
  "compile_s": 0.5,
  "warmup_s": 0.3,
  "first_draw_s": 1.1,
  "after_progress_s": 1.15,
  "bar_still_max_s": 0.42,
  "frame_ms": {"min": 10, "median": 11, "max": 12, "mean": 11},
  "gpu_frame_ms": {"min": 9, "median": 10, "max": 11, "mean": 10},
  "sync_tracks": 0,
  "sync_cpu_ms": null,
  "gpu_complete": true,
  "nodes_sum_ms": 9.5,
  "nodes": [
    {"node": 28, "kind": "PassNode", "program": 33, "program_name": "scene", "gpu_ms": 6, "share": 0.6, "runs": 2},
    {"node": 0, "kind": "ClearNode", "program": null, "program_name": "", "gpu_ms": 3.5, "share": 0.35, "runs": 2}
  ]
}
)";
    EXPECT_EQ(want, formatBenchmarkJson(sampleReport()));
}

}  // namespace
