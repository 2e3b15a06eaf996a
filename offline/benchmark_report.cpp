/*
 * Condenses the timings of a benchmark run and writes them out as a table or as JSON.
 * BenchmarkTally takes one profile per frame through add; rows then divides the totals by the
 * frame count, so it belongs after the last add. Both writers read a filled BenchmarkReport and
 * reduce its per-frame lists through spreadOf. Times per node are in milliseconds and shares are
 * fractions of 1 until the table turns them into percent.
 */
#include "offline/benchmark_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "offline/json_text.h"

namespace {

std::string jsonNumber(double v)
{
    // Six significant digits: 1234567 becomes 1.23457e+06, which is still a valid JSON number.
    return formatText("%.6g", v);
}

std::string jsonSpread(const std::vector<double>& values)
{
    // spreadOf would give zeros here; null lets a reader tell "not measured" from a measured 0.
    if (values.empty())
        return "null";
    const Spread s = spreadOf(values);
    return "{\"min\": " + jsonNumber(s.min) + ", \"median\": " + jsonNumber(s.median) + ", \"max\": " +
           jsonNumber(s.max) + ", \"mean\": " + jsonNumber(s.mean) + "}";
}

}  // namespace

// Takes its own copy because it sorts: the caller's list stays in frame order.
Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.min = values.front();
    s.max = values.back();
    // Sorted 1, 2, 3, 4 has n = 4 and gives 0.5 * (2 + 3) = 2.5; with three values the one at
    // index 1 is taken.
    s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
    return s;
}

// Adds per-frame means, so the sum compares with the mean GPU frame time, not with the time of the
// whole run.
double BenchmarkReport::nodesSumMs() const
{
    double sum = 0;
    for (const NodeRow& r : nodes)
        sum += r.gpuMs;
    return sum;
}

void BenchmarkTally::add(const FrameProfile& profile)
{
    // Once false it stays false: one incomplete frame marks the whole tally.
    complete_ = complete_ && profile.complete;
    gpuFrameMs_.push_back(static_cast<double>(profile.frameNanoseconds) / 1e6);
    for (const NodeTime& t : profile.nodes) {
        // Inserts a zero total only for a node not seen before. The map sorts by node index, so
        // order_ separately keeps the order of first appearance; both grow together, which is why
        // the lookup with at() in rows always finds its entry.
        auto [it, fresh] = totals_.try_emplace(t.node, 0, 0);
        if (fresh)
            order_.push_back(t.node);
        // Summed as whole nanoseconds, so no rounding builds up before rows converts to
        // milliseconds.
        it->second.first += t.nanoseconds;
        it->second.second += 1;
    }
}

std::vector<NodeRow> BenchmarkTally::rows(
    int frames, double gpuFrameMeanMs,
    const std::function<NodeDescription(int32_t)>& describe) const
{
    std::vector<NodeRow> rows;
    for (int32_t node : order_) {
        const auto& [ns, runs] = totals_.at(node);
        NodeRow r;
        r.node = node;
        r.what = describe(node);
        // Divides by the frames measured, not by the node's runs. 6,000,000 ns from 2 runs in 4
        // frames gives 1.5 ms; against a mean frame of 6 ms the share is 0.25.
        r.gpuMs = frames > 0 ? static_cast<double>(ns) / 1e6 / frames : 0.0;
        r.share = gpuFrameMeanMs > 0 ? r.gpuMs / gpuFrameMeanMs : 0.0;
        r.runs = runs;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<double> benchmarkMoments(int frames, double cycleSeconds)
{
    std::vector<double> moments;
    // The middle of each of `frames` equal slices, so neither end of the cycle is hit: 16 frames
    // over 128 s give 4, 12, 20 up to 124 s. With no frames the list is empty.
    for (int k = 0; k < frames; ++k)
        moments.push_back(cycleSeconds * (k + 0.5) / frames);
    return moments;
}

std::string formatNodeTable(const std::vector<NodeRow>& nodes, int frames, double frameMeanMs, const char* heading,
                            const char* measuredBy)
{
    std::string t = formatText("%s, mean of %d frame%s (%s)\n", heading, frames, frames == 1 ? "" : "s", measuredBy);
    t += formatText("%5s  %-15s %-20s %10s %8s\n", "node", "kind", "program", "ms", "share");
    double sum = 0;
    for (const NodeRow& n : nodes) {
        std::string program;
        // Number and name, such as "3 scene", or the number alone without a name; a kind without a
        // program leaves the column blank.
        if (n.what.program >= 0)
            program = std::to_string(n.what.program) + (n.what.programName.empty() ? "" : " " + n.what.programName);
        t += formatText("%5d  %-15s %-20s %10.3f %6.1f %%\n", n.node, n.what.kind.c_str(), program.c_str(), n.gpuMs,
                    100.0 * n.share);
        sum += n.gpuMs;
    }
    // The 36 characters span the kind and program columns (15 + 1 + 20), which keeps the figures
    // aligned with the rows above. Change these widths together.
    t += formatText("%5s  %-36s %10.3f %6.1f %%\n", "", "all drawing nodes", sum,
                frameMeanMs > 0 ? 100.0 * sum / frameMeanMs : 0.0);
    t += formatText("%5s  %-36s %10.3f %6.1f %%\n", "", "whole frame (mean)", frameMeanMs, 100.0);
    return t;
}

std::string formatBenchmarkTable(const BenchmarkReport& r)
{
    const int frames = static_cast<int>(r.frameMs.size());
    std::string t;
    t += formatText("Vantorix benchmark: %dx%d, %d frame%s", r.width, r.height, frames, frames == 1 ? "" : "s");
    if (!r.momentsSeconds.empty())
        t += formatText(" from %.1f s to %.1f s of the %.0f s cycle", r.momentsSeconds.front(), r.momentsSeconds.back(),
                    r.cycleSeconds);
    t += "\n";
    t += formatText("render size %dx%d (scale %.4g)\n", r.renderWidth, r.renderHeight, r.scale);
    t += "OpenGL " + r.glVersion + ", " + r.glRenderer + "\n\n";

    // Percent of the time to first frame, or 0 when that was not measured, which avoids dividing
    // by zero.
    auto share = [&r](double part) { return r.firstFrameSeconds > 0 ? 100.0 * part / r.firstFrameSeconds : 0.0; };
    t += formatText("time to first frame   %9.3f s\n", r.firstFrameSeconds);
    t += formatText("  OpenGL context      %9.3f s  %5.1f %%\n", r.contextSeconds, share(r.contextSeconds));
    t += formatText("  compiling programs  %9.3f s  %5.1f %%   (42 programs, with loading the project)\n",
                r.compileSeconds, share(r.compileSeconds));
    t += formatText("  warming up programs %9.3f s  %5.1f %%   (first draws, inside the progress bar)\n",
                r.warmUpSeconds, share(r.warmUpSeconds));
    t += formatText("  first frame drawn   %9.3f s  %5.1f %%   (targets made, first draws; inside the bar up to its last step)\n",
                r.firstDrawSeconds, share(r.firstDrawSeconds));
    t += formatText("after the progress bar %8.3f s         (last step of the bar to the first frame finished)\n",
                r.afterProgressSeconds);
    t += formatText("bar standing still    %9.3f s         (longest time between two steps of the bar)\n",
                r.barStillSeconds);
    const Spread wall = spreadOf(r.frameMs);
    t += formatText("frame time            min %.2f ms   median %.2f ms   max %.2f ms   (wall clock)\n", wall.min,
                wall.median, wall.max);
    if (r.syncTracks > 0) {
        const Spread sync = spreadOf(r.syncCpuMs);
        t += formatText("sync tracks           %d tracks: %.4f ms of processor time a frame (median), %.4f %% of "
                        "the frame\n",
                        r.syncTracks, sync.median, wall.median > 0 ? 100.0 * sync.median / wall.median : 0.0);
    }
    // The node table rests on the same timer queries, so the text ends here without it.
    if (r.gpuFrameMs.empty()) {
        t += "GPU times             not available (no timer query results)\n";
        return t;
    }
    const Spread gpu = spreadOf(r.gpuFrameMs);
    t += formatText("GPU frame time        min %.2f ms   median %.2f ms   max %.2f ms   (timer queries)\n", gpu.min,
                gpu.median, gpu.max);

    t += '\n';
    // The rows carry shares worked out earlier in BenchmarkTally::rows, while the sum row is
    // divided by this mean. The percentages add up only if rows was given the same mean.
    t += formatNodeTable(r.nodes, frames, gpu.mean, "GPU time per drawing node", "timer queries");
    if (!r.gpuComplete)
        t += "(some frames ran out of timer queries; their node times are missing)\n";
    return t;
}

std::string formatBenchmarkJson(const BenchmarkReport& r)
{
    // Built by hand, with each entry writing its own trailing comma. "nodes" comes last and has
    // none, so a new field goes before it. No key depends on the data: missing measurements appear
    // as null, 0 or an empty list.
    std::string j = "{\n";
    j += "  \"width\": " + std::to_string(r.width) + ",\n";
    j += "  \"height\": " + std::to_string(r.height) + ",\n";
    j += "  \"scale\": " + jsonNumber(r.scale) + ",\n";
    j += "  \"render_width\": " + std::to_string(r.renderWidth) + ",\n";
    j += "  \"render_height\": " + std::to_string(r.renderHeight) + ",\n";
    j += "  \"frames\": " + std::to_string(r.frameMs.size()) + ",\n";
    j += "  \"cycle_s\": " + jsonNumber(r.cycleSeconds) + ",\n";
    j += "  \"moments_s\": [";
    for (size_t i = 0; i < r.momentsSeconds.size(); ++i)
        j += (i ? ", " : "") + jsonNumber(r.momentsSeconds[i]);
    j += "],\n";
    j += "  \"gl_version\": " + jsonString(r.glVersion) + ",\n";
    j += "  \"gl_renderer\": " + jsonString(r.glRenderer) + ",\n";
    j += "  \"first_frame_s\": " + jsonNumber(r.firstFrameSeconds) + ",\n";
    j += "  \"context_s\": " + jsonNumber(r.contextSeconds) + ",\n";
    j += "  \"compile_s\": " + jsonNumber(r.compileSeconds) + ",\n";
    j += "  \"warmup_s\": " + jsonNumber(r.warmUpSeconds) + ",\n";
    j += "  \"first_draw_s\": " + jsonNumber(r.firstDrawSeconds) + ",\n";
    j += "  \"after_progress_s\": " + jsonNumber(r.afterProgressSeconds) + ",\n";
    j += "  \"bar_still_max_s\": " + jsonNumber(r.barStillSeconds) + ",\n";
    j += "  \"frame_ms\": " + jsonSpread(r.frameMs) + ",\n";
    j += "  \"gpu_frame_ms\": " + jsonSpread(r.gpuFrameMs) + ",\n";
    j += "  \"sync_tracks\": " + std::to_string(r.syncTracks) + ",\n";
    j += "  \"sync_cpu_ms\": " + jsonSpread(r.syncCpuMs) + ",\n";
    j += "  \"gpu_complete\": " + std::string(r.gpuComplete ? "true" : "false") + ",\n";
    j += "  \"nodes_sum_ms\": " + jsonNumber(r.nodesSumMs()) + ",\n";
    j += "  \"nodes\": [";
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        const NodeRow& n = r.nodes[i];
        // The separator goes before each row, so none is left dangling after the last one.
        j += i ? ",\n    " : "\n    ";
        // The share stays a fraction here: 0.25 where the table prints 25.0 %. A node without a
        // program gets null rather than -1.
        j += "{\"node\": " + std::to_string(n.node) + ", \"kind\": " + jsonString(n.what.kind) +
             ", \"program\": " + (n.what.program >= 0 ? std::to_string(n.what.program) : std::string("null")) +
             ", \"program_name\": " + jsonString(n.what.programName) + ", \"gpu_ms\": " + jsonNumber(n.gpuMs) +
             ", \"share\": " + jsonNumber(n.share) + ", \"runs\": " + std::to_string(n.runs) + "}";
    }
    // Without rows the bracket closes on the same line, giving "[]".
    j += r.nodes.empty() ? "]\n" : "\n  ]\n";
    j += "}\n";
    return j;
}
