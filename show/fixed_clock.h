// The arithmetic of the fixed clock that --capture and --record draw on:
// how many frames a run draws, the music position and clock count of its
// frame k, and the frame number that frame is drawn with. The command line
// checks runs with it and the offline modes draw them with it.
#pragma once
#include <cstdint>
#include <limits>

#include "graph/node_graph.h"
#include "show/options.h"

// Frames are counted and numbered from time 0 by the graph's frame counter:
// the most a run may draw, and the highest number a frame may carry.
inline constexpr int64_t kMaxFrameNumber = std::numeric_limits<decltype(NodeGraph::frameCounter)>::max();

// Sound frames per second of music position (graph time runs at 2 per second).
inline constexpr double kClockFramesPerSecond = 44100.0;

// The music position of frame k of a run from `startSeconds`: start + k /
// fps, or, for a start on the frame grid of a run from 0 (n / fps),
// (n + k) / fps, exactly as that run times its frame.
double offlineFrameSeconds(double startSeconds, double fps, int64_t k);

// The clock count of offlineFrameSeconds, rounded to the nearest frame and
// kept within 0..2^32-1.
uint32_t offlineClockFrames(double startSeconds, double fps, int64_t k);

// The frame number frame k of a run from `startSeconds` is drawn with,
// counted from time 0 (round(start x fps) + k): grain and dither follow it,
// so a frame at a given time is the same bytes however a capture is split.
int64_t offlineFrameNumber(double startSeconds, double fps, int64_t k);

// The frames --capture and --record draw: --frames, or --duration at the
// frame rate, at least one.
double fixedClockFrames(const Options& options);
