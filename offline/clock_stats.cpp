/*
 * Boils a run of clock samples down to a few figures and turns these into text. Jitter and
 * backward steps come from neighbouring samples, the rate from the first and last alone, and the
 * distance from each sample by itself. Both formatters read the finished ClockStats, so driver,
 * buffer and latency must be filled in before they are called.
 */
#include "offline/clock_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/music_buffer.h"
#include "offline/json_text.h"

namespace {

// Dividing frames by this gives milliseconds; the 1000.0 keeps the fraction that a rate such as
// 44100 would have (44.1).
constexpr double kFramesPerMs = kMusicFramesPerSecond / 1000.0;

// The value below which `fraction` of the sorted values lie (nearest rank).
double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    // With ten values, 0.5 gives rank 5 (index 4) and 0.99 gives ceil(9.9) = 10, the largest. The
    // clamp below keeps the rank within 1 and the size, so a fraction of 0 picks the first value.
    const size_t rank = size_t(std::ceil(fraction * double(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

std::string number(double v, const char* format = "%.6g")
{
    // JSON has no literal for nan or inf, so such a value is written as 0. The format must take
    // exactly one double.
    return formatText(format, std::isfinite(v) ? v : 0.0);
}

}  // namespace

void summarizeClockSamples(const std::vector<ClockSample>& samples, ClockStats* stats)
{
    stats->samples = samples.size();
    std::vector<double> jitter;
    stats->backwards = 0;
    stats->maxDistanceFrames = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Taken before the skip below, because the first sample has a distance but no predecessor
        // to step from.
        stats->maxDistanceFrames =
            std::max(stats->maxDistanceFrames, std::abs(samples[i].clockFrames - samples[i].deviceFrames));
        if (i == 0)
            continue;
        const double clockMs = (samples[i].clockFrames - samples[i - 1].clockFrames) / kFramesPerMs;
        // Subtracted as integers first: nanosecond counts can be too large for a double to hold
        // exactly, while their difference is small. A clock step of 1.5 ms over 1.0 ms of steady
        // time gives 0.5 ms of jitter.
        const double steadyMs = double(samples[i].steadyNs - samples[i - 1].steadyNs) / 1e6;
        jitter.push_back(std::abs(clockMs - steadyMs));
        stats->backwards += clockMs < 0;
    }
    // percentile() needs ascending order, and back() is the maximum only after this sort.
    std::sort(jitter.begin(), jitter.end());
    stats->jitterMedianMs = percentile(jitter, 0.5);
    stats->jitterP99Ms = percentile(jitter, 0.99);
    stats->jitterMaxMs = jitter.empty() ? 0.0 : jitter.back();
    // The rate stays 0 with fewer than two samples or when no steady time passed; measureClock()
    // reports that as a clock that stood still. A clock that gains 9.99 s in 10 s gives 0.999.
    stats->rate = 0.0;
    if (samples.size() >= 2) {
        const double steady = double(samples.back().steadyNs - samples.front().steadyNs) / 1e9;
        const double clock = (samples.back().clockFrames - samples.front().clockFrames) / kMusicFramesPerSecond;
        if (steady > 0)
            stats->rate = clock / steady;
    }
}

std::string formatClockTable(const ClockStats& s, double seconds)
{
    std::string t = "clock: " + number(seconds, "%.1f") + " s sampled from the main thread\n";
    auto row = [&t](const char* name, const std::string& value) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-22s %s\n", name, value.c_str());
        t += line;
    };
    row("audio driver", s.driver.empty() ? "(none)" : s.driver);
    row("buffer frames", std::to_string(s.bufferFrames));
    row("latency estimate", std::to_string(s.latencyFrames) + " frames (" +
                                number(s.latencyFrames / kFramesPerMs, "%.1f") + " ms)");
    row("samples", std::to_string(s.samples));
    row("jitter median", number(s.jitterMedianMs, "%.4f") + " ms");
    row("jitter p99", number(s.jitterP99Ms, "%.4f") + " ms");
    row("jitter max", number(s.jitterMaxMs, "%.4f") + " ms");
    row("backward steps", std::to_string(s.backwards));
    row("rate", number(s.rate, "%.5f"));
    row("max distance", number(s.maxDistanceFrames, "%.0f") + " frames (" +
                            number(s.maxDistanceFrames / kFramesPerMs, "%.1f") + " ms) from the device");
    return t;
}

std::string formatClockJson(const ClockStats& s)
{
    std::string j = "{\n";
    j += "  \"driver\": " + jsonString(s.driver) + ",\n";
    j += "  \"buffer_frames\": " + std::to_string(s.bufferFrames) + ",\n";
    j += "  \"latency_frames\": " + std::to_string(s.latencyFrames) + ",\n";
    j += "  \"samples\": " + std::to_string(s.samples) + ",\n";
    j += "  \"jitter_ms\": {\"median\": " + number(s.jitterMedianMs, "%.4f") +
         ", \"p99\": " + number(s.jitterP99Ms, "%.4f") + ", \"max\": " + number(s.jitterMaxMs, "%.4f") + "},\n";
    j += "  \"backwards\": " + std::to_string(s.backwards) + ",\n";
    j += "  \"rate\": " + number(s.rate, "%.8g") + ",\n";
    // The last key carries no comma; a key added after it has to bring one here.
    j += "  \"max_distance_frames\": " + number(s.maxDistanceFrames, "%.1f") + "\n";
    j += "}\n";
    return j;
}
