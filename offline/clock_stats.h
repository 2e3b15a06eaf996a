// The figures of --measure-clock from a series of clock samples: jitter (how
// far each step of the clock strays from the steady time that passed),
// backward steps, the clock's rate against steady time, and its largest
// distance from the device's own position; as a table for people and as JSON
// for tools. Pure arithmetic and text: it samples nothing itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ClockSample {
    int64_t steadyNs = 0;
    double clockFrames = 0.0;   // the show's clock, with its fraction
    double deviceFrames = 0.0;  // frames handed to the device minus the latency
};

struct ClockStats {
    std::string driver;
    uint32_t bufferFrames = 0;
    uint32_t latencyFrames = 0;
    size_t samples = 0;
    double jitterMedianMs = 0.0;
    double jitterP99Ms = 0.0;
    double jitterMaxMs = 0.0;
    int backwards = 0;
    double rate = 0.0;              // clock advance ÷ steady advance
    double maxDistanceFrames = 0.0;
};

// Fills the figures from `samples` (in time order); driver, buffer and
// latency are left for the caller.
void summarizeClockSamples(const std::vector<ClockSample>& samples, ClockStats* stats);

std::string formatClockTable(const ClockStats& stats, double seconds);
// Exactly the keys driver, buffer_frames, latency_frames, samples, jitter_ms
// {median, p99, max}, backwards, rate, max_distance_frames.
std::string formatClockJson(const ClockStats& stats);
