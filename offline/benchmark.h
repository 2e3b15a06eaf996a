// --benchmark [--mode WxH] [--frames N] [--json FILE]: the show rendered
// offscreen on the fixed clock at N moments spread over its 128-second
// cycle, timed three ways: the time to the first frame (and how much of it
// compiling the programs took), the wall-clock time of each frame until the
// GPU is done, and the GPU time of every drawing node from timer queries
// taken around each node's run. Prints the table on stdout; --json writes the
// same figures to FILE. --mode defaults to 1920x1080, --frames to 16,
// --scale to 1 (the render size and scale are part of the report). No
// window, no display server, no music.
#pragma once
#include <string>

#include "offline/benchmark_report.h"
#include "show/options.h"

inline constexpr int kDefaultBenchmarkFrames = 16;

// Opens the offscreen context, starts the show at `scale` and measures
// `frames` frames.
// False with one tagged line in `error` when a start-up step fails.
bool measureShow(int width, int height, int frames, BenchmarkReport* report, std::string* error,
                 const RenderScale& scale = {});
