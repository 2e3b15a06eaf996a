// The figures of --measure-clock from scripted sample series.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "offline/clock_stats.h"

namespace {

// Samples every millisecond for `ms` milliseconds; `clock(i)` and
// `device(i)` give the frames at sample i.
std::vector<ClockSample> series(int ms, const std::function<double(int)>& clock,
                                const std::function<double(int)>& device)
{
    // Both ends are included, so `ms` milliseconds give `ms` + 1 samples: 100 ms gives the 101
    // samples the JSON test expects.
    std::vector<ClockSample> samples;
    for (int i = 0; i <= ms; ++i)
        samples.push_back({int64_t(i) * 1'000'000, clock(i), device(i)});
    return samples;
}

TEST(ClockStats, SummarisesSampleSeries)
{
    // 44.1 frames a millisecond is 44100 a second, so this clock moves 1 ms of sound in each 1 ms
    // of time and has no jitter.
    const auto smooth = [](int i) { return 44.1 * i; };
    // The device as a callback-driven position sees it: 1024-frame steps.
    const auto steps = [](int i) { return std::floor(44.1 * i / 1024) * 1024; };
    // Jitter is how far a clock step differs from the 1 ms that passed. In "device steps" the
    // clock mostly stands still, an error of 1.0 ms, which is the median. About every 23.22 ms it
    // jumps 1024 frames, an error of 22.22 ms. There are 43 jumps in 1000 intervals, more than one
    // in a hundred, so p99 equals the maximum.
    const struct {
        const char* name;
        std::vector<ClockSample> samples;
        double median, p99, max;
        int backwards;
        double rate, distance;
    } cases[] = {
        {"smooth", series(1000, smooth, smooth), 0, 0, 0, 0, 1.0, 0},
        {"device steps", series(1000, steps, smooth), 1.0, 1024 / 44.1 - 1.0, 1024 / 44.1 - 1.0, 0,
         steps(1000) / 44100.0, 1023.5},
        {"one step back", series(10, [](int i) { return i == 5 ? 44.1 * 3 : 44.1 * i; }, smooth),
         0, 2.0, 2.0, 1, 1.0, 88.2},  // 1 ms back, then 3 ms on
        {"half speed", series(100, [](int i) { return 22.05 * i; }, smooth), 0.5, 0.5, 0.5, 0, 0.5, 2205},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockStats stats;
        summarizeClockSamples(c.samples, &stats);
        EXPECT_EQ(stats.samples, c.samples.size());
        EXPECT_NEAR(stats.jitterMedianMs, c.median, 1e-6);
        EXPECT_NEAR(stats.jitterP99Ms, c.p99, 1e-6);
        EXPECT_NEAR(stats.jitterMaxMs, c.max, 1e-6);
        EXPECT_EQ(stats.backwards, c.backwards);
        EXPECT_NEAR(stats.rate, c.rate, 1e-9);
        // The tolerance is a whole frame because the expected 1023.5 for the stepped clock is an
        // estimate: the gap stays just below 1024 and depends on where the samples fall.
        EXPECT_NEAR(stats.maxDistanceFrames, c.distance, 1.0);
    }
}

TEST(ClockStats, WritesTheTableAndExactlyTheJsonKeys)
{
    ClockStats stats;
    // The device stays 10 frames ahead throughout. A constant offset shows up in the distance
    // only, and leaves jitter at 0 and the rate at 1.
    summarizeClockSamples(series(100, [](int i) { return 44.1 * i; }, [](int i) { return 44.1 * i + 10; }),
                          &stats);
    // The samples carry no driver, buffer or latency, so these are filled in by hand. 1764 frames
    // at 44100 a second are the 40.0 ms in the table.
    stats.driver = "disk";
    stats.bufferFrames = 882;
    stats.latencyFrames = 1764;
    const std::string json = formatClockJson(stats);
    // The whole text is compared, so an added key, another order or another number of decimals
    // fails here. The table below is only searched for its rows.
    EXPECT_EQ(json,
              "{\n"
              "  \"driver\": \"disk\",\n"
              "  \"buffer_frames\": 882,\n"
              "  \"latency_frames\": 1764,\n"
              "  \"samples\": 101,\n"
              "  \"jitter_ms\": {\"median\": 0.0000, \"p99\": 0.0000, \"max\": 0.0000},\n"
              "  \"backwards\": 0,\n"
              "  \"rate\": 1,\n"
              "  \"max_distance_frames\": 10.0\n"
              "}\n");
    const std::string table = formatClockTable(stats, 0.1);
    for (const char* row : {"audio driver           disk", "buffer frames          882",
                            "latency estimate       1764 frames (40.0 ms)", "samples                101",
                            "backward steps         0", "rate                   1.00000",
                            "max distance           10 frames (0.2 ms)"})
        EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
}

}  // namespace
