// The figures of --benchmark and their two forms: the table printed for
// people and the JSON written for tools (--json FILE). BenchmarkTally sums
// the per-frame profiles of app/node_profiler.h into them. Pure data and
// text: no OpenGL, no clock here (app/benchmark.cpp measures).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "offline/node_profiler.h"

struct Spread {
    double min = 0, median = 0, max = 0, mean = 0;
};
// Of an empty list: all 0. The median of an even count is the mean of the
// middle two.
Spread spreadOf(std::vector<double> values);

struct NodeDescription {
    std::string kind;         // "PassNode"
    int program = -1;         // -1 for a kind without one
    std::string programName;  // "scene", or ""
};

struct NodeRow {
    int32_t node = -1;
    NodeDescription what;
    double gpuMs = 0;     // mean over the measured frames (0 for a frame it did not run in)
    double share = 0;     // of the mean GPU frame time
    int runs = 0;         // over all measured frames
};

struct BenchmarkReport {
    int width = 0;
    int height = 0;
    int renderWidth = 0;   // the show's render targets (--scale)
    int renderHeight = 0;
    double scale = 1;      // render width against the authored 1920
    double cycleSeconds = 128;
    std::vector<double> momentsSeconds;  // one per measured frame
    std::string glVersion;
    std::string glRenderer;
    // From opening the context to the first frame finished, and its parts:
    double firstFrameSeconds = 0;
    double contextSeconds = 0;    // opening the OpenGL context
    double compileSeconds = 0;    // loading the project and compiling the 42 programs
    double warmUpSeconds = 0;     // the warm-up draws of the programs the show uses
    double firstDrawSeconds = 0;  // the first frame: its targets made and its passes drawn
    double afterProgressSeconds = 0;  // from the last step of the progress bar to the first frame finished
    double barStillSeconds = 0;       // the longest the bar stood between two of its steps
    std::vector<double> frameMs;   // wall clock, evaluation until the GPU is done
    std::vector<double> gpuFrameMs;  // timer queries around the evaluation; empty without results
    std::vector<NodeRow> nodes;      // the timed nodes in the order they first ran
    int syncTracks = 0;              // a show with sync tracks: how many
    std::vector<double> syncCpuMs;   // per frame, processor time in the SyncNodes' runs
    bool gpuComplete = true;         // false when a frame ran out of timer queries

    double nodesSumMs() const;
};

// Sums frame profiles node by node.
class BenchmarkTally {
public:
    void add(const FrameProfile& profile);
    // Rows for the nodes seen, described by `describe`, with means over `frames`.
    std::vector<NodeRow> rows(int frames, double gpuFrameMeanMs,
                              const std::function<NodeDescription(int32_t)>& describe) const;
    const std::vector<double>& gpuFrameMs() const { return gpuFrameMs_; }
    bool complete() const { return complete_; }

private:
    std::vector<int32_t> order_;
    std::map<int32_t, std::pair<uint64_t, int>> totals_;  // node -> (ns, runs)
    std::vector<double> gpuFrameMs_;
    bool complete_ = true;
};

// The moments of `frames` measured frames, spread over the cycle:
// cycle x (k + 0.5) / frames.
std::vector<double> benchmarkMoments(int frames, double cycleSeconds);

std::string formatBenchmarkTable(const BenchmarkReport& report);
// The per-node part of the table: a row per node, their sum and the whole
// frame's mean, under "HEADING, mean of N frames (MEASURED BY)".
std::string formatNodeTable(const std::vector<NodeRow>& nodes, int frames, double frameMeanMs, const char* heading,
                            const char* measuredBy);
std::string formatBenchmarkJson(const BenchmarkReport& report);
